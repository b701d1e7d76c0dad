// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/badsectorlist.h"
#include "core/frontend/progressdisplay.h"

#include <string>

enum class MessageIcon { None, Information, Warning, Error };

enum class EndSound { Completed, Cancelled };

// The front end that stands before the user: the main program's window, the
// stub's wizard, or the terminal. Command handlers and operation workers talk
// to the user only through this, and never know which front end it is.
//
// Messages and questions may be called from the front end's own thread only;
// a worker thread reaches them through its operation context, which hands the
// call over to the front end's thread and waits for it.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A message box with an OK button; returns when the user has seen it.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // A Yes/No question; true for Yes. Whoever cannot ask answers No.
    virtual bool AskYesNo(const std::string& question) = 0;
    // The sectors a completed read kept as marker sectors. A window lists them
    // in a dialog; by default they are shown as a message.
    virtual void ShowBadSectors(const BadSectorList& list) { ShowMessage(list.Text(), MessageIcon::Warning); }

    // Progress of a running operation, called by the operation runner on the
    // front end's thread: once at the start, after every handled progress event
    // (already thinned to at most ten a second), regularly while waiting, and
    // once at the end.
    virtual void ProgressStarted() {}
    virtual void ProgressChanged(const ProgressDisplay& display) { (void)display; }
    virtual void ProgressIdle() {}
    virtual void ProgressFinished() {}
    // The sound at the end of an operation, when the user wants sounds.
    virtual void PlayEndSound(EndSound sound) { (void)sound; }
    // Polled by the runner while it waits: true when the user asked to cancel by
    // a means of the front end's own (Ctrl-C on the terminal). A Cancel button
    // calls the runner directly instead.
    virtual bool CancelPending() { return false; }
    // A remark while an operation runs that needs no answer and must not stop
    // it (a volume unmounted before writing). A window keeps quiet; the
    // terminal prints it.
    virtual void ShowNote(const std::string& text) { (void)text; }
    // The last word on an operation, after the runner has ended it: one line
    // that says how it ended. A window has said what there was to say with its
    // messages and keeps quiet; the terminal prints it.
    virtual void ShowOutcome(const std::string& line) { (void)line; }
};
