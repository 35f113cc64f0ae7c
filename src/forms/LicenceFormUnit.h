#pragma once

#include "controls/ModalForm.h"
#include "ui_LicenceFormUnit.h"

// The terms of use as read-only text, and "&OK". It has no close box.
// As in all our windows: a T before the class name.
class TLicenceForm : public TModalForm, public Ui::TLicenceForm {
    Q_OBJECT
public:
    explicit TLicenceForm(QWidget* owner);

protected:
    void changeEvent(QEvent* e) override;

private:
    void ApplyMemoColors();
};
