// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <QString>

class BootDiskWizard;
class UserInterface;
class QVBoxLayout;

// The codes the wizard's frame and its pages send each other. Both ways they
// are posted, never called directly: a page answers once the frame's call
// has returned, as the frame's buttons stay disabled until then.
enum class WizardCode : int {
    Back = 1,   // frame to page: "< Back" pressed; page to frame: go back
    Next = 2,   // frame to page: "Next" (or "Create") pressed; page to frame: go on
    Refuse = 3, // page to frame: stay on this page
    Shown = 4,  // frame to page: the page has just been shown
    Hidden = 5, // frame to page: the page has just been hidden
};

// One page of the boot disk wizard: a child of the frame, with the heading
// band across its top (the step in bold, the sub-heading under it) and its
// controls below. The page works on the wizard's state through the
// toolkit-free BootDiskWizard and talks to the user through `ui`.
class CBootWizardPage : public CMyDialog {
    Q_OBJECT

public:
    CBootWizardPage(BootDiskWizard& wizard, UserInterface& ui, QString step, QString subHeading,
                    QWidget* parent);

    // A code from the frame, posted to this page.
    void Post(WizardCode code);

    // The height of the heading band: at least 55 pixels, more for a large font.
    int HeadingHeight() const;
    const QString& Step() const { return m_step; }
    const QString& SubHeading() const { return m_subHeading; }

signals:
    // The page's answer to the frame (Back, Next or Refuse).
    void Answered(int code);

protected:
    // Handles a code from the frame. Back is passed on, Hidden ignored; the
    // pages handle Shown and Next.
    virtual void Command(WizardCode code);
    void Answer(WizardCode code);

    // The page's layout under the heading band.
    QVBoxLayout* Body() const { return m_body; }

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    BootDiskWizard& m_wizard;
    UserInterface& m_ui;

private:
    void PlaceBody();
    QFont BoldFont() const;

    QString m_step;
    QString m_subHeading;
    QVBoxLayout* m_body;
};
