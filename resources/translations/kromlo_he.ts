<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="he">
<context>
    <name>ColorUtils</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; אינו ערך שלם תקין</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Out of memory</source>
        <translation>אין די זיכרון</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>שגיאה לא ידועה</translation>
    </message>
</context>
<context>
    <name>NumberFormat</name>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>&apos;%1&apos; אינו מספר עשרוני תקין</translation>
    </message>
    <message>
        <source>Format string too long</source>
        <translation>מחרוזת התבנית ארוכה מדי</translation>
    </message>
</context>
<context>
    <name>PickCursor</name>
    <message>
        <source>The pick cursor cannot be loaded</source>
        <translation>לא ניתן לטעון את סמן הבחירה</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About Kromlo</source>
        <translation>אודות Kromlo</translation>
    </message>
    <message>
        <source>Kromlo - Color converter and capture v1.03</source>
        <translation>Kromlo - ממיר צבעים ובורר צבע מהמסך v1.03</translation>
    </message>
    <message>
        <source>Bug reports and comments to:</source>
        <translation>דיווחי תקלות והערות אל:</translation>
    </message>
    <message>
        <source>Web </source>
        <translation>אתר </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>אישור</translation>
    </message>
    <message>
        <source>&amp;Licence</source>
        <translation>&amp;רישיון</translation>
    </message>
</context>
<context>
    <name>TCaptureForm</name>
    <message>
        <source>Pick a color on the screen with the cursor</source>
        <translation>בחרו צבע על המסך בעזרת הסמן</translation>
    </message>
    <message>
        <source>The screen could not be captured: the desktop&apos;s picture of it could not be read, so no color can be picked from it</source>
        <translation>לא ניתן ללכוד את המסך: לא ניתן לקרוא את התמונה שהתקבלה משולחן העבודה, ולכן אי אפשר לבחור ממנה צבע</translation>
    </message>
    <message>
        <source>The screen could not be captured: the desktop did not send its picture in time, so no color can be picked from it</source>
        <translation>לא ניתן ללכוד את המסך: שולחן העבודה לא שלח את התמונה בזמן, ולכן אי אפשר לבחור ממנה צבע</translation>
    </message>
    <message>
        <source>The screen could not be captured: this desktop does not let programs read its pixels, so no color can be picked from it</source>
        <translation>לא ניתן ללכוד את המסך: שולחן עבודה זה אינו מאפשר לתוכנות לקרוא את הפיקסלים שלו, ולכן אי אפשר לבחור ממנו צבע</translation>
    </message>
    <message>
        <source>The screen could not be captured: a Wayland program can read the screen only through the desktop portal, and none answers on this desktop. Install xdg-desktop-portal with the backend of this desktop (such as xdg-desktop-portal-gnome, -kde or -wlr) and try again</source>
        <translation>לא ניתן ללכוד את המסך: תוכנת Wayland יכולה לקרוא את המסך רק דרך שער שולחן העבודה (portal), ואף שער אינו עונה בשולחן עבודה זה. התקינו את xdg-desktop-portal עם הרכיב של שולחן עבודה זה (כגון xdg-desktop-portal-gnome,‏ -kde או -wlr) ונסו שוב</translation>
    </message>
    <message>
        <source>The screen could not be captured: the desktop refused to give its picture, so no color can be picked from it. Its screenshot permission for programs has been denied. To be asked again, remove that permission from the permission store:
%1
or, without flatpak:
%2</source>
        <translation>לא ניתן ללכוד את המסך: שולחן העבודה סירב למסור את התמונה שלו, ולכן אי אפשר לבחור ממנה צבע. הרשאת צילום המסך שלו לתוכנות נדחתה. כדי שתישאלו שוב, הסירו הרשאה זו ממאגר ההרשאות:
%1
או, ללא flatpak:
%2</translation>
    </message>
    <message>
        <source>Waiting for the desktop&apos;s picture of the screen. The desktop may be asking you whether programs may take screenshots. Esc gives up.</source>
        <translation>ממתין לתמונת המסך משולחן העבודה. ייתכן ששולחן העבודה שואל אתכם אם תוכנות רשאיות לצלם את המסך. Esc מוותר.</translation>
    </message>
</context>
<context>
    <name>TColorForm</name>
    <message>
        <source>Kromlo v1.03</source>
        <translation>Kromlo v1.03</translation>
    </message>
    <message>
        <source>Current color</source>
        <translation>הצבע הנוכחי</translation>
    </message>
    <message>
        <source>Right click for options</source>
        <translation>לחיצה ימנית לאפשרויות</translation>
    </message>
    <message>
        <source>&amp;Screencolor</source>
        <translation>צבע מה&amp;מסך</translation>
    </message>
    <message>
        <source>Color &amp;dialog</source>
        <translation>&amp;חלון צבעים</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;עזרה</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;סגירה</translation>
    </message>
    <message>
        <source>Kromlo on www</source>
        <translation>Kromlo ברשת</translation>
    </message>
    <message>
        <source>Go to hompage for latest version</source>
        <translation>מעבר לאתר הבית לגרסה העדכנית</translation>
    </message>
    <message>
        <source>C&amp;olor slots</source>
        <translation>&amp;תאי צבע</translation>
    </message>
    <message>
        <source>Color slot 1</source>
        <translation>תא צבע 1</translation>
    </message>
    <message>
        <source>Color slot 2</source>
        <translation>תא צבע 2</translation>
    </message>
    <message>
        <source>Color slot 3</source>
        <translation>תא צבע 3</translation>
    </message>
    <message>
        <source>Color slot 4</source>
        <translation>תא צבע 4</translation>
    </message>
    <message>
        <source>Color slot 5</source>
        <translation>תא צבע 5</translation>
    </message>
    <message>
        <source>Color slot 6</source>
        <translation>תא צבע 6</translation>
    </message>
    <message>
        <source>Color slot 7</source>
        <translation>תא צבע 7</translation>
    </message>
    <message>
        <source>S&amp;ettings</source>
        <translation>&amp;הגדרות</translation>
    </message>
    <message>
        <source>&amp;R</source>
        <translation>&amp;R</translation>
    </message>
    <message>
        <source>&amp;G</source>
        <translation>&amp;G</translation>
    </message>
    <message>
        <source>&amp;B</source>
        <translation>&amp;B</translation>
    </message>
    <message>
        <source>RGB&amp;:</source>
        <translation>RGB&amp;:</translation>
    </message>
    <message>
        <source>HE&amp;X:</source>
        <translation>HE&amp;X:</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>אדום</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>ירוק</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>כחול</translation>
    </message>
    <message>
        <source>&amp;Save current to this slot</source>
        <translation>&amp;שמירת הצבע הנוכחי בתא זה</translation>
    </message>
    <message>
        <source>&amp;Load slot as current</source>
        <translation>&amp;טעינת התא כצבע הנוכחי</translation>
    </message>
    <message>
        <source>Copy to clipboard as hex</source>
        <translation>העתקה ללוח כ־hex</translation>
    </message>
</context>
<context>
    <name>TLicenceForm</name>
    <message>
        <source>Terms of licence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KROMLO TERMS OF USE
Kromlo may be used free of charge by anyone, for private and commercial work alike, and copied unchanged to others, provided that no fee is asked for it and that these terms travel with every copy.
You may not sell Kromlo, change it, or pass it off as your own.
Kromlo is provided as is, without warranty of any kind, express or implied, including but not limited to the warranties of merchantability, fitness for a particular purpose and non-infringement. You use it at your own risk. In no event shall the author or Vellmark be liable for any claim, damages, loss of data or other liability, whether in an action of contract, tort or otherwise, arising from, out of or in connection with Kromlo or its use.
By using Kromlo you accept these terms.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMagnifier</name>
    <message>
        <source>at %1, %2</source>
        <translation>במיקום %1, %2</translation>
    </message>
</context>
<context>
    <name>TRegistry</name>
    <message>
        <source>Failed to get data for &apos;%1&apos;</source>
        <translation>קריאת הנתונים של &apos;%1&apos; נכשלה</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>סוג נתונים לא תקין עבור &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>כתיבת הנתונים של &apos;%1&apos; נכשלה</translation>
    </message>
</context>
</TS>
