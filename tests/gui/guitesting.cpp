// SPDX-License-Identifier: GPL-3.0-or-later
#include "guitesting.h"

#include "core/errors/stringtable.h"
#include "dravelon/settings/firstrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace {

// The private folders made by RunGuiTest, kept so the accessors can hand them out and the folders
// can be removed once the run ends.
std::string g_runtime;
std::string g_config;

// mkdtemp replaces the trailing XXXXXX of the pattern in place, so the string's own buffer is
// passed; a test cannot run without its folder, hence the abort.
std::string MakeFolder(const char* pattern) {
    std::string path = std::filesystem::temp_directory_path().string() + "/" + pattern;
    if (::mkdtemp(path.data()) == nullptr) {
        std::abort();
    }
    return path;
}

} // namespace

int RunGuiTest(int argc, char** argv, const std::function<int(int, char**)>& run) {
    // All of this happens before run constructs the QApplication, so Qt and the program see the
    // locale and the environment from the start.
    std::setlocale(LC_ALL, "C");
    CStringTable::Install(DravelonStringTable());
    g_runtime = MakeFolder("dravelon-gui-run-XXXXXX");
    g_config = MakeFolder("dravelon-gui-config-XXXXXX");
    ::setenv("XDG_RUNTIME_DIR", g_runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", g_config.c_str(), 1);
    // Only a missing platform is set to offscreen, so a platform chosen in the environment is
    // kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // The program these tests start sees this version's first start as done,
    // so that its file type dialog does not stand before its window.
    RecordFirstRun(DRAVELON_VERSION);
    const int result = run(argc, argv);
    // Cleanup errors go into an ignored error_code, so a folder that cannot be removed does not
    // throw and the test's result is still returned.
    std::error_code ignored;
    std::filesystem::remove_all(g_runtime, ignored);
    std::filesystem::remove_all(g_config, ignored);
    return result;
}

const std::string& TestRuntimeFolder() {
    return g_runtime;
}

const std::string& TestConfigFolder() {
    return g_config;
}

// Opens the user-scope INI store under the program's organization and application names; sync
// writes the cleared store out at once.
void ClearSettingsStore() {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvane Software"),
                    QStringLiteral("Dravelon"));
    store.clear();
    store.sync();
    // Only the settings: the first start stays done.
    RecordFirstRun(DRAVELON_VERSION);
}

BoxAnswerer::BoxAnswerer(std::initializer_list<QMessageBox::StandardButton> answers) : m_answers(answers) {
    // A message box runs its own event loop and the timer keeps firing inside it, so polling every
    // 20 ms finds boxes that block the test's code.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Look);
    m_timer.start();
}

bool BoxAnswerer::Saw(const QString& part) const {
    for (const QString& text : m_texts) {
        if (text.contains(part)) {
            return true;
        }
    }
    return false;
}

void BoxAnswerer::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    // A modal widget that is not yet visible is left for a later tick.
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        // The callback's return value is not looked at here, and a non-box dialog records no text.
        if (dialogs) {
            dialogs(*modal);
        }
        return;
    }
    m_texts << box->text();
    // A box without a default records NoButton, so Defaults stays index-aligned with Texts.
    m_defaults << (box->defaultButton() != nullptr ? box->standardButton(box->defaultButton())
                                                   : QMessageBox::NoButton);
    // A planned answer waits for a box that offers it; an OK box is just seen.
    QAbstractButton* button = nullptr;
    // A planned answer is used only when this box has that button; otherwise it stays at the front
    // for a later box.
    if (!m_answers.empty() && box->button(m_answers.front()) != nullptr) {
        button = box->button(m_answers.front());
        m_answers.pop_front();
    }
    if (button == nullptr) {
        button = box->button(QMessageBox::Ok) != nullptr ? box->button(QMessageBox::Ok)
                                                         : box->button(QMessageBox::No);
    }
    // When the box has none of these buttons nothing is clicked, so it is seen again on the next
    // tick and its text is recorded again.
    if (button != nullptr) {
        button->click();
    }
}

// Stops at the first match, so among items sharing a prefix the earliest one wins.
bool Choose(QComboBox& list, const QString& start) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i).startsWith(start)) {
            list.setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool ChooseDrive(QComboBox& list, const std::string& device) {
    // The trailing blank keeps a device from matching a longer one: /dev/sdb does not select an
    // item that starts with /dev/sdb1.
    return Choose(list, QString::fromStdString(device) + QLatin1Char(' '));
}
