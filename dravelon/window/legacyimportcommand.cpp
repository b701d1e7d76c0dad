// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/legacyimportcommand.h"

#include "core/settings/settings.h"
#include "core/tasks/legacyimporttask.h"
#include "dravelon/window/imagefiledialogs.h"

#include <QFileDialog>

// Only the first filter limits the choice to the older product's files. "All Files" lets any name
// through, and the import itself then decides.
QStringList LegacyImportFilters() {
    // The older product ran where names ignore case; its files often carry
    // upper-case extensions.
    return {QStringLiteral("Plinthor Files (*.img *.imz *.exe *.IMG *.IMZ *.EXE)"),
            QStringLiteral("All Files (*)")};
}

// The three callbacks are called by RunLegacyImport as it needs each file, and each gives nullopt
// on cancel. They capture ui and settings by reference, which holds because RunLegacyImport runs
// to its end inside this call.
void RunLegacyImportCommand(QWidget* parent, UserInterface& ui, CSettings& settings) {
    LegacyImportDialogs dialogs;
    dialogs.chooseSource = [parent]() -> std::optional<std::string> {
        QFileDialog dialog(parent, QStringLiteral("Open Plinthor File"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(LegacyImportFilters());
        dialog.setDefaultSuffix(QStringLiteral("imz"));
        // An accepted dialog without a selected file is treated like a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front().toStdString();
    };
    dialogs.chooseTarget = [parent, &ui, &settings]() -> std::optional<std::string> {
        std::string path;
        // Any nonzero result of the save dialog, a cancel included, gives nullopt.
        if (RunSaveImageDialog(parent, ui, true, settings.LastFileExt, path) != 0) {
            return std::nullopt;
        }
        return path;
    };
    dialogs.chooseSettingsFile = [parent]() -> std::optional<std::string> {
        const QString file =
            QFileDialog::getOpenFileName(parent, QStringLiteral("Open Skerrow Settings File"), QString(),
                                         QStringLiteral("Skerrow Settings Files (*.ssf)"));
        // getOpenFileName gives an empty name when cancelled, which becomes nullopt.
        return file.isEmpty() ? std::nullopt : std::optional<std::string>(file.toStdString());
    };
    RunLegacyImport(ui, settings, dialogs);
}
