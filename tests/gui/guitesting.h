// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/controlid.h"

#include <QComboBox>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtTest/QtTest>

#include <deque>
#include <functional>
#include <string>

// Runs a Qt Test class the way the program runs: the main program's string
// table installed, the C locale (texts with a decimal point), and a private
// runtime and configuration folder, so that no window of the user (and no
// other test) is found or handed anything, and the user's settings stay
// untouched.
int RunGuiTest(int argc, char** argv, const std::function<int(int, char**)>& run);

#define DRAVELON_GUI_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv) {                                                                        \
        return RunGuiTest(argc, argv, [](int count, char** values) {                                         \
            QApplication application(count, values);                                                         \
            TestClass test;                                                                                  \
            return QTest::qExec(&test, count, values);                                                       \
        });                                                                                                  \
    }

// The private folders RunGuiTest made.
const std::string& TestRuntimeFolder();
const std::string& TestConfigFolder();
// Empties the settings store, all but the record of this version's first start.
void ClearSettingsStore();

// Answers the message boxes that come up while it exists, as a user would:
// each box's text is recorded; a box that offers the next of the given
// buttons is answered with it, any other gets OK (or No when it has no OK). Other modal dialogs (the
// progress dialog, file dialogs) are left alone unless `dialogs` handles them.
class BoxAnswerer : public QObject {
    Q_OBJECT

public:
    explicit BoxAnswerer(std::initializer_list<QMessageBox::StandardButton> answers = {});

    void Answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    // Called for any other modal dialog that comes up; returns true when it
    // took care of it (closing it).
    std::function<bool(QWidget&)> dialogs;

    const QStringList& Texts() const { return m_texts; }
    // The default button of each box seen, in the same order as its text.
    const QList<QMessageBox::StandardButton>& Defaults() const { return m_defaults; }
    // Whether any recorded text contains `part`.
    bool Saw(const QString& part) const;

private:
    void Look();

    std::deque<QMessageBox::StandardButton> m_answers;
    QStringList m_texts;
    QList<QMessageBox::StandardButton> m_defaults;
    QTimer m_timer;
};

// The control numbered `number` in `window`; a test cannot go on without it.
template <typename Widget>
Widget* Control(const QWidget& window, int number) {
    Widget* widget = FindControl<Widget>(window, number);
    if (widget == nullptr) {
        qFatal("control %d is missing", number);
    }
    return widget;
}

// Selects the first item of `list` whose text begins with `start`; false when
// none does.
bool Choose(QComboBox& list, const QString& start);
// Selects a drive by its device path: a drive's text begins with its path and
// a blank.
bool ChooseDrive(QComboBox& list, const std::string& device);
