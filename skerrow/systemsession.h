// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/postaction.h"

// The post actions' session end through the system's session manager.
class SystemSession final : public SessionControl {
public:
    bool Request(SessionAction action, std::string& error) override;
};
