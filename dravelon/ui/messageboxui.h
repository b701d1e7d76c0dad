// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// Messages and questions as the program's message boxes: an OK box with the
// message's icon, a Yes/No question with the question icon; both carry the
// program's name as their title and belong to the given window (centred on
// it, modal to it).
class WidgetUserInterface final : public UserInterface {
public:
    explicit WidgetUserInterface(QWidget* parent = nullptr) : m_parent(parent) {}

    void SetParent(QWidget* parent) { m_parent = parent; }
    QWidget* Parent() const { return m_parent; }

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& question) override;
    // The same question with No as its default button, for a question whose
    // Yes destroys data.
    bool AskYesNoDefaultNo(const std::string& question);
    // A question with OK and Cancel (OK the default); true for OK.
    bool AskOkCancel(const std::string& question);
    // Shown by `view` when one is set (the window's bad-sector dialog), else as a message.
    void ShowBadSectors(const BadSectorList& list) override;
    void SetBadSectorsView(std::function<void(const BadSectorList&)> view) {
        m_badSectorsView = std::move(view);
    }

private:
    QPointer<QWidget> m_parent;
    std::function<void(const BadSectorList&)> m_badSectorsView;
};
