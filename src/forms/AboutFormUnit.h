#pragma once

#include "controls/ModalForm.h"
#include "ui_AboutFormUnit.h"

// The About box: product and version, copyright, a mail link for reports and
// a web link to the maker's home page, and the way to the licence terms.
// Closing it by OK ends the run with mrOk; its close box gives mrCancel.
// As in all our windows: a T before the class; handlers named control + event, given the Sender.
class TAboutBox : public TModalForm, public Ui::TAboutBox {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

public slots:
    void LicenceButtonClick(QObject* Sender);
    // A double click on the address writes a mail; a single click does nothing.
    void EmailLabelDblClick(QObject* Sender);
    // A single click on the home page address opens it.
    void Label3Click(QObject* Sender);
};
