// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/web/webpost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

// The silent update check once a week: when a week has passed since the last
// answer, it asks the maker's server for the latest version while the window
// is used. A version other than the program's own is offered with a Yes/No
// question on `window`; Yes calls `moreInformation`. Every answer with a
// success status is recorded as the last check; a failure is never shown and
// leaves the record alone, so that the next start tries again.
class CWeeklyUpdateCheck final : public QObject {
    Q_OBJECT

public:
    CWeeklyUpdateCheck(QWidget* window, std::function<void()> moreInformation, WebLimits limits = {});

    // Starts the check when one is due at `now` (seconds since 1970) and the
    // machine is connected; true when it started.
    bool StartWhenDue(std::uint64_t now);
    bool Running() const { return m_post.Running(); }

signals:
    // The check ended, whatever its outcome (after the question, if any).
    void Ended();

private:
    void Answered(const WebAnswer& answer, std::uint64_t now);

    QPointer<QWidget> m_window;
    std::function<void()> m_moreInformation;
    CWebPost m_post;
};
