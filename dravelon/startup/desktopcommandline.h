// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"
#include "dravelon/ui/messageboxui.h"

#include <memory>

class CEndSound;
class CProgressDlg;

// The front end of a command line started from the desktop (without a
// terminal, with a display): messages and questions as message boxes, the
// progress in the progress dialog, a cancel there cancels the operation.
class DesktopCommandLineUi final : public UserInterface {
public:
    explicit DesktopCommandLineUi(CEndSound* sound);
    ~DesktopCommandLineUi() override;

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& question) override;

    void ProgressStarted() override;
    void ProgressChanged(const ProgressDisplay& display) override;
    void ProgressIdle() override;
    void ProgressFinished() override;
    void PlayEndSound(EndSound sound) override;
    bool CancelPending() override;

private:
    CEndSound* m_sound;
    WidgetUserInterface m_boxes;
    std::unique_ptr<CProgressDlg> m_dialog;
};
