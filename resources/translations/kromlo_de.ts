<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ColorUtils</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; ist kein gültiger ganzzahliger Wert</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>NumberFormat</name>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>&apos;%1&apos; ist kein gültiger Gleitkommawert</translation>
    </message>
    <message>
        <source>Format string too long</source>
        <translation>Formatzeichenfolge zu lang</translation>
    </message>
</context>
<context>
    <name>PickCursor</name>
    <message>
        <source>The pick cursor cannot be loaded</source>
        <translation>Der Auswahlzeiger kann nicht geladen werden</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About Kromlo</source>
        <translation>Über Kromlo</translation>
    </message>
    <message>
        <source>Kromlo - Color converter and capture v1.03</source>
        <translation>Kromlo - Farbumrechner und Farbaufnahme v1.03</translation>
    </message>
    <message>
        <source>Bug reports and comments to:</source>
        <translation>Fehlerberichte und Anmerkungen an:</translation>
    </message>
    <message>
        <source>Web </source>
        <translation>Web </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Licence</source>
        <translation>&amp;Lizenz</translation>
    </message>
</context>
<context>
    <name>TCaptureForm</name>
    <message>
        <source>Pick a color on the screen with the cursor</source>
        <translation>Wählen Sie mit dem Zeiger eine Farbe auf dem Bildschirm</translation>
    </message>
    <message>
        <source>The screen could not be captured: the desktop&apos;s picture of it could not be read, so no color can be picked from it</source>
        <translation>Der Bildschirm konnte nicht aufgenommen werden: Das Bild des Desktops davon konnte nicht gelesen werden, daher kann keine Farbe daraus gewählt werden</translation>
    </message>
    <message>
        <source>The screen could not be captured: the desktop did not send its picture in time, so no color can be picked from it</source>
        <translation>Der Bildschirm konnte nicht aufgenommen werden: Der Desktop hat sein Bild nicht rechtzeitig gesendet, daher kann keine Farbe daraus gewählt werden</translation>
    </message>
    <message>
        <source>The screen could not be captured: this desktop does not let programs read its pixels, so no color can be picked from it</source>
        <translation>Der Bildschirm konnte nicht aufgenommen werden: Dieser Desktop lässt Programme seine Pixel nicht lesen, daher kann keine Farbe daraus gewählt werden</translation>
    </message>
    <message>
        <source>The screen could not be captured: a Wayland program can read the screen only through the desktop portal, and none answers on this desktop. Install xdg-desktop-portal with the backend of this desktop (such as xdg-desktop-portal-gnome, -kde or -wlr) and try again</source>
        <translation>Der Bildschirm konnte nicht aufgenommen werden: Ein Wayland-Programm kann den Bildschirm nur über das Desktop-Portal lesen, und auf diesem Desktop antwortet keines. Installieren Sie xdg-desktop-portal mit dem Backend dieses Desktops (etwa xdg-desktop-portal-gnome, -kde oder -wlr) und versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>The screen could not be captured: the desktop refused to give its picture, so no color can be picked from it. Its screenshot permission for programs has been denied. To be asked again, remove that permission from the permission store:
%1
or, without flatpak:
%2</source>
        <translation>Der Bildschirm konnte nicht aufgenommen werden: Der Desktop hat sein Bild verweigert, daher kann keine Farbe daraus gewählt werden. Seine Bildschirmfoto-Berechtigung für Programme wurde verweigert. Um erneut gefragt zu werden, entfernen Sie diese Berechtigung aus dem Berechtigungsspeicher:
%1
oder, ohne flatpak:
%2</translation>
    </message>
    <message>
        <source>Waiting for the desktop&apos;s picture of the screen. The desktop may be asking you whether programs may take screenshots. Esc gives up.</source>
        <translation>Warte auf das Bild des Bildschirms vom Desktop. Der Desktop fragt Sie vielleicht, ob Programme Bildschirmfotos aufnehmen dürfen. Esc bricht ab.</translation>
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
        <translation>Aktuelle Farbe</translation>
    </message>
    <message>
        <source>Right click for options</source>
        <translation>Rechtsklick für Optionen</translation>
    </message>
    <message>
        <source>&amp;Screencolor</source>
        <translation>Bildschirm&amp;farbe</translation>
    </message>
    <message>
        <source>Color &amp;dialog</source>
        <translation>Farb&amp;dialog</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Kromlo on www</source>
        <translation>Kromlo im Web</translation>
    </message>
    <message>
        <source>Go to hompage for latest version</source>
        <translation>Zur Homepage mit der neuesten Version</translation>
    </message>
    <message>
        <source>C&amp;olor slots</source>
        <translation>Farbs&amp;peicher</translation>
    </message>
    <message>
        <source>Color slot 1</source>
        <translation>Farbspeicher 1</translation>
    </message>
    <message>
        <source>Color slot 2</source>
        <translation>Farbspeicher 2</translation>
    </message>
    <message>
        <source>Color slot 3</source>
        <translation>Farbspeicher 3</translation>
    </message>
    <message>
        <source>Color slot 4</source>
        <translation>Farbspeicher 4</translation>
    </message>
    <message>
        <source>Color slot 5</source>
        <translation>Farbspeicher 5</translation>
    </message>
    <message>
        <source>Color slot 6</source>
        <translation>Farbspeicher 6</translation>
    </message>
    <message>
        <source>Color slot 7</source>
        <translation>Farbspeicher 7</translation>
    </message>
    <message>
        <source>S&amp;ettings</source>
        <translation>&amp;Einstellungen</translation>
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
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>&amp;Save current to this slot</source>
        <translation>Aktuelle Farbe in diesem Speicher &amp;sichern</translation>
    </message>
    <message>
        <source>&amp;Load slot as current</source>
        <translation>Speicher als aktuelle Farbe &amp;laden</translation>
    </message>
    <message>
        <source>Copy to clipboard as hex</source>
        <translation>Als Hex in die Zwischenablage kopieren</translation>
    </message>
</context>
<context>
    <name>TLicenceForm</name>
    <message>
        <source>Terms of licence</source>
        <translation>Lizenzbedingungen</translation>
    </message>
    <message>
        <source>KROMLO TERMS OF USE
Kromlo may be used free of charge by anyone, for private and commercial work alike, and copied unchanged to others, provided that no fee is asked for it and that these terms travel with every copy.
You may not sell Kromlo, change it, or pass it off as your own.
Kromlo is provided as is, without warranty of any kind, express or implied, including but not limited to the warranties of merchantability, fitness for a particular purpose and non-infringement. You use it at your own risk. In no event shall the author or Vellmark be liable for any claim, damages, loss of data or other liability, whether in an action of contract, tort or otherwise, arising from, out of or in connection with Kromlo or its use.
By using Kromlo you accept these terms.</source>
        <translation>NUTZUNGSBEDINGUNGEN FÜR KROMLO
Kromlo darf von jedermann kostenlos für private wie gewerbliche Arbeit genutzt und unverändert an andere weitergegeben werden, sofern dafür kein Entgelt verlangt wird und diese Bedingungen jede Kopie begleiten.
Sie dürfen Kromlo weder verkaufen noch verändern noch als Ihr eigenes Werk ausgeben.
Kromlo wird ohne Mängelgewähr bereitgestellt, ohne ausdrückliche oder stillschweigende Gewährleistung jeglicher Art, einschließlich, aber nicht beschränkt auf die Gewährleistung der Marktgängigkeit, der Eignung für einen bestimmten Zweck und der Nichtverletzung von Rechten Dritter. Die Nutzung erfolgt auf eigene Gefahr. In keinem Fall haften der Autor oder Vellmark für Ansprüche, Schäden, Datenverluste oder sonstige Verbindlichkeiten, ob aus Vertrag, unerlaubter Handlung oder anderweitig, die aus oder im Zusammenhang mit Kromlo oder seiner Nutzung entstehen.
Mit der Nutzung von Kromlo erkennen Sie diese Bedingungen an.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>TMagnifier</name>
    <message>
        <source>at %1, %2</source>
        <translation>bei %1, %2</translation>
    </message>
</context>
<context>
    <name>TRegistry</name>
    <message>
        <source>Failed to get data for &apos;%1&apos;</source>
        <translation>Daten für &apos;%1&apos; konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Ungültiger Datentyp für &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Daten für &apos;%1&apos; konnten nicht geschrieben werden</translation>
    </message>
</context>
</TS>
