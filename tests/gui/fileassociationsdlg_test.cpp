// SPDX-License-Identifier: GPL-3.0-or-later
// The first-run file type dialog and the settings page over a private XDG
// home: what OK registers, and that nothing is written without a change.
#include "core/settings/settings.h"
#include "dravelon/associations/fileassociations.h"
#include "dravelon/associations/filetypeassociationsdlg.h"
#include "dravelon/associations/settingsfileassociationdlg.h"
#include "dravelon/ui/messageboxui.h"
#include "guitesting.h"
#include "support/tempdir.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include <filesystem>

class FileAssociationsDlgTest : public QObject {
    Q_OBJECT

private slots:
    void FirstRunOkRegistersTheTickedTypes();
    void FirstRunClosedOtherwiseChangesNothing();
    void SettingsPageWritesOnlyChanges();
};

namespace {

// Looks a type up by its extension and dereferences the result, so each extension the tests name
// has to be one FindFileType knows.
const FileType& Type(const char* extension) {
    return *FindFileType(extension);
}

// A throwaway home for each test: the associations object gets paths inside its temporary folder,
// so the checks below can look at exactly those paths on disk.
struct Home {
    TempDir dir;
    CFileAssociations associations{dir.File("data"), dir.File("config"), dir.File("bin/dravelon")};
};

} // namespace

void FileAssociationsDlgTest::FirstRunOkRegistersTheTickedTypes() {
    Home home;
    WidgetUserInterface ui;
    CFileTypeAssociationsDlg dialog(nullptr, home.associations, ui);
    // All four boxes start ticked; the checks after OK show that boxes 0 to 3 stand for .img,
    // .ifu, .ifc and .ssf in that order.
    for (std::size_t i = 0; i < 4; ++i) {
        QVERIFY(dialog.Box(i)->isChecked());
    }
    dialog.Box(1)->setChecked(false); // IFU
    dialog.Box(3)->setChecked(false); // SSF
    dialog.show();
    // The dialog is shown and its OK button clicked as a user would, so the result comes through
    // the dialog's own accept path and not a direct call.
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(home.associations.IsAssociated(Type(".img")));
    QVERIFY(!home.associations.IsAssociated(Type(".ifu")));
    QVERIFY(home.associations.IsAssociated(Type(".ifc")));
    QVERIFY(!home.associations.IsAssociated(Type(".ssf")));
    // Unticked types get neither an association nor an action, while .ifc, left ticked, gets both.
    QVERIFY(home.associations.HasVerb(Type(".ifc")));
    QVERIFY(!home.associations.HasVerb(Type(".ifu")));
}

void FileAssociationsDlgTest::FirstRunClosedOtherwiseChangesNothing() {
    Home home;
    WidgetUserInterface ui;
    CFileTypeAssociationsDlg dialog(nullptr, home.associations, ui);
    dialog.show();
    // Rejecting a dialog that was only shown must leave both folders absent, so merely opening the
    // dialog creates no file.
    dialog.reject();
    QVERIFY(!std::filesystem::exists(home.dir.File("data")));
    QVERIFY(!std::filesystem::exists(home.dir.File("config")));
}

void FileAssociationsDlgTest::SettingsPageWritesOnlyChanges() {
    Home home;
    // Sets up the state the settings page is expected to read: .ifc associated with its action,
    // and context menus on in the settings.
    home.associations.SetAssociation(Type(".ifc"), true);
    home.associations.SetVerb(Type(".ifc"), true);
    CSettings settings;
    settings.ContextMenus = 1;
    WidgetUserInterface ui;
    {
        CSettingsFileAssociationDlg page(nullptr, home.associations, settings, ui);
        // Box 2 is the .ifc type and box 4 its action, the only two things the setup above turned
        // on.
        const bool expected[] = {false, false, true, false, true};
        for (std::size_t i = 0; i < 5; ++i) {
            QCOMPARE(page.Box(i)->isChecked(), expected[i]);
        }
        // Unchanged boxes: nothing is written, even where the files went missing since.
        std::filesystem::remove_all(home.dir.File("data"));
        std::filesystem::remove_all(home.dir.File("config"));
        // Apply with no box changed: the folders removed above must still be absent afterwards, so
        // nothing was written back.
        page.Apply();
        QVERIFY(!std::filesystem::exists(home.dir.File("data")));
        QVERIFY(!std::filesystem::exists(home.dir.File("config")));
    }
    // The first page's block removed the files, so the association and action are set again before
    // a second page reads them.
    home.associations.SetAssociation(Type(".ifc"), true);
    home.associations.SetVerb(Type(".ifc"), true);
    CSettingsFileAssociationDlg page(nullptr, home.associations, settings, ui);
    // The action box alone: the type stays, its action goes.
    page.Box(4)->setChecked(false);
    page.Apply();
    QVERIFY(home.associations.IsAssociated(Type(".ifc")));
    QVERIFY(!home.associations.HasVerb(Type(".ifc")));
    // Turning the action box off also takes the ContextMenus setting from 1 down to 0.
    QCOMPARE(settings.ContextMenus, 0u);
    // Ticking IFU takes it over, without the action the box above refuses.
    page.Box(1)->setChecked(true);
    page.Apply();
    // Box 1 is .ifu, as the first test shows; ticking it associates the type but gives it no
    // action.
    QVERIFY(home.associations.IsAssociated(Type(".ifu")));
    QVERIFY(!home.associations.HasVerb(Type(".ifu")));
}

DRAVELON_GUI_TEST_MAIN(FileAssociationsDlgTest)
#include "fileassociationsdlg_test.moc"
