// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/windowplacement.h"

#include <QDialog>
#include <QPoint>

class CUIEffects;

// The base of every dialog and wizard page of the main program. On its first
// showing it gives its numbered controls their tooltips from the string table,
// starts the fade effect while dragging (where the setting and the window
// system allow it) and applies its position offset. It remembers how it ended:
// -1 until then, 1 after OK, 2 after Cancel.
//
// Qt paints every window into a back buffer and shows it in one step, so
// resizing does not flicker and needs nothing of its own here.
class CMyDialog : public QDialog {
    Q_OBJECT

public:
    explicit CMyDialog(QWidget* parent = nullptr);
    ~CMyDialog() override;

    // -1 while open or never shown; 1 after OK; 2 after Cancel; any other
    // result a dialog ends with (the progress dialog's -1) as it is.
    int ModalResult() const { return m_modalResult; }

    // A page shown inside another dialog (a settings or wizard page): Escape
    // pressed in a multi-line text field is swallowed there instead of
    // closing the dialog around it.
    void SetControlParent(bool page) { m_controlParent = page; }
    bool IsControlParent() const { return m_controlParent; }

    // Moves the dialog by this offset from where it would open, when both
    // values are non-zero and it has a parent.
    void SetPositionOffset(QPoint offset) { m_positionOffset = offset; }

    // The dialog's real size divided by the size it was designed for; 1.0 until
    // set. Dialogs scale their list columns by them.
    void SetSizeFactors(double width, double height) {
        m_widthFactor = width;
        m_heightFactor = height;
    }
    double WidthFactor() const { return m_widthFactor; }
    double HeightFactor() const { return m_heightFactor; }

    // The window's placement for the settings (position and size); nothing is
    // stored for a minimised window (the result is then empty).
    WindowPlacement Placement() const;
    // Moves the window when the placement has a position and `position` is
    // asked for (keeping it on the screen), and resizes it when it has a size
    // and `size` is asked for.
    void RestorePlacement(const WindowPlacement& placement, bool position, bool size);

    // The fade effect of this window; null until the dialog was first shown.
    CUIEffects* Effects() const { return m_effects; }

public slots:
    void done(int result) override;

protected:
    // Runs once, before the dialog first becomes visible; subclasses that
    // override it call the base first.
    virtual void InitDialog();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_initialised = false;
    bool m_controlParent = false;
    int m_modalResult = -1;
    QPoint m_positionOffset;
    double m_widthFactor = 1.0;
    double m_heightFactor = 1.0;
    CUIEffects* m_effects = nullptr;
};
