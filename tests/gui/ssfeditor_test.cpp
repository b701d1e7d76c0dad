// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard settings editor: each page's controls reach the settings file
// (changed, OK, saved, read back), Cancel changes nothing, and the Skerrow
// menu's flows around it: New Set, Open Set of good and damaged files, and
// the preview file.
#include "core/image/imagefile.h"
#include "core/settings/selfexesettings.h"
#include "dravelon/ssfeditor/picturepreview.h"
#include "dravelon/ssfeditor/selfexecommands.h"
#include "dravelon/ssfeditor/selfexepage.h"
#include "dravelon/ssfeditor/selfexepreview.h"
#include "dravelon/ssfeditor/selfexesettingsdlg.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"
#include "guitesting.h"
#include "support/tempdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

// Each slot builds its own documents, editors and temporary folder, so the slots do not depend on
// the order in which they run.
class SsfEditorTest : public QObject {
    Q_OBJECT

private slots:
    void EveryPageReachesTheFileOnOkAndNotOnCancel();
    void UntouchedTextsKeepTheirBytes();
    void CheckBoxesEnableTheirControls();
    void ControlsCarryTheirTooltips();
    void PicturesArePreviewedAsTheStubLoadsThem();
    void NewSetStartsFromTheDefaults();
    void OpenSetOfADamagedFileKeepsTheDocument();
    void SavingAsksBeforeReplacing();
    void PreviewFileIsPrivateAndGoneAfterwards();
    void PreviewOfAFileThatCannotBeReadSaysWhy();
};

namespace {

// Finds a page by the object name ControlName gives its number. qFatal stops the whole test binary
// when the page is missing, so a renumbered page fails at once instead of dereferencing null.
QWidget& Page(QWidget& dialog, int number) {
    auto* page = dialog.findChild<QWidget*>(ControlName(number));
    if (page == nullptr) {
        qFatal("no page %d", number);
    }
    return *page;
}

template <typename Widget>
Widget& Control(QWidget& page, int number) {
    auto* control = FindControl<Widget>(page, number);
    if (control == nullptr) {
        qFatal("no control %d", number);
    }
    return *control;
}

void Check(QWidget& page, int number, bool on) {
    Control<QCheckBox>(page, number).setChecked(on);
}

// Tries a QLineEdit first and then a QPlainTextEdit, so one helper serves single-line and
// multi-line fields. A newline typed into a plain-text field comes back as CRLF in the settings,
// as the welcome case expects.
void Type(QWidget& page, int number, const QString& text) {
    if (auto* line = FindControl<QLineEdit>(page, number)) {
        line->setText(text);
    } else {
        Control<QPlainTextEdit>(page, number).setPlainText(text);
    }
}

void Pick(QWidget& page, int number, int index) {
    Control<QComboBox>(page, number).setCurrentIndex(index);
}

// Reads the file into a fresh object so the comparison checks what was written, not state in
// memory. A failed read only warns, and the partly read settings then fail the equality check.
CSelfExeSettings ReadBack(const std::string& path) {
    CSelfExeSettings read;
    read.FilePath = path;
    CErrorInfo error;
    if (read.ReadSettingsFile(false, error) != 0) {
        qWarning("%s", error.Text.c_str());
    }
    return read;
}

std::string FileText(const std::string& path) {
    // The file is read in binary mode so CR bytes and non-UTF-8 bytes count in byte comparisons.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers every open dialog with `path`, and every save dialog likewise.
SettingsFileDialogs Answering(std::optional<std::string> open, std::optional<std::string> save,
                              int* asked = nullptr) {
    // Both hooks bump the same counter, so `asked` counts open and save dialogs together. A
    // nullopt answer stands for a dialog the user cancelled.
    SettingsFileDialogs dialogs;
    dialogs.open = [open, asked] {
        if (asked) {
            ++*asked;
        }
        return open;
    };
    dialogs.save = [save, asked] {
        if (asked) {
            ++*asked;
        }
        return save;
    };
    return dialogs;
}

} // namespace

void SsfEditorTest::EveryPageReachesTheFileOnOkAndNotOnCancel() {
    // Each case changes one page and sets in `expected` only the fields that should differ from a
    // default-constructed CSelfExeSettings.
    struct Case {
        const char* what;
        int page;
        std::function<void(QWidget&)> change;
        std::function<void(CSelfExeSettings&)> expected;
    };
    const Case cases[] = {
        {"windows", 158,
         [](QWidget& p) {
             Check(p, 1035, true);
             Check(p, 1118, false);
             Type(p, 1176, "#DRIVETYPE# only");
             Check(p, 1048, true);
             Type(p, 1219, "/srv/pictures/welcome.png");
         },
         [](CSelfExeSettings& s) {
             s.ALPHABLENDING = 1;
             s.LOGICALDRIVES = 0;
             s.PHYSICALDRIVESTAGS = "#DRIVETYPE# only";
             s.WINDOWS_CUSTOMPICTURE = 1;
             s.WINDOWS_PICTUREPATH = "/srv/pictures/welcome.png";
         }},
        {"welcome", 247,
         [](QWidget& p) {
             Check(p, 1027, false);
             Type(p, 1150, "Hello\nthere");
             Type(p, 1033, "Älter als #CREATIONDATE# – größer");
         },
         [](CSelfExeSettings& s) {
             s.WELCOMEWINDOW_DISPLAYWINDOW = 0;
             s.WINDOWHEADING = "Hello\r\nthere";
             // This is the same text as typed on the line above, held as UTF-8 bytes.
             s.WELCOMEWINDOW_WINDOWTEXT = "\xC3\x84lter als #CREATIONDATE# \xE2\x80\x93 gr\xC3\xB6\xC3\x9F"
                                          "er";
         }},
        {"license", 144,
         [](QWidget& p) {
             Type(p, 1153, "Terms");
             Type(p, 1032, "Read them");
             Type(p, 1033, "One\n\nTwo");
         },
         [](CSelfExeSettings& s) {
             s.LICENSEWINDOW_WINDOWHEADING1 = "Terms";
             s.LICENSEWINDOW_WINDOWHEADING2 = "Read them";
             s.LICENSEWINDOW_WINDOWTEXT = "One\r\n\r\nTwo";
         }},
        // Switched off, the page's other values are still saved.
        {"update", 167,
         [](QWidget& p) {
             Check(p, 1039, true);
             Type(p, 1041, "http://127.0.0.1:8080/info.txt");
             Type(p, 1022, "1.27.162.0");
             Type(p, 1153, "Newer?");
             Type(p, 1032, "Ask");
             Type(p, 1033, "Ask the server");
             // Ticking and then clearing 1027 leaves the update page switched off. The expected
             // list sets no display flag, so that field must equal the default.
             Check(p, 1027, true);
             Check(p, 1027, false);
         },
         [](CSelfExeSettings& s) {
             s.FORCECONNECTION = 1;
             s.INFOURL = "http://127.0.0.1:8080/info.txt";
             s.VERSION = "1.27.162.0";
             s.UPDATEWINDOW_WINDOWHEADING1 = "Newer?";
             s.UPDATEWINDOW_WINDOWHEADING2 = "Ask";
             s.UPDATEWINDOW_WINDOWTEXT = "Ask the server";
         }},
        {"main", 148,
         [](QWidget& p) {
             Type(p, 1153, "Write it");
             Type(p, 1032, "Pick a stick");
             Type(p, 1033, "#DESCRIPTION#");
         },
         [](CSelfExeSettings& s) {
             s.MAINWINDOW_WINDOWHEADING1 = "Write it";
             s.MAINWINDOW_WINDOWHEADING2 = "Pick a stick";
             s.MAINWINDOW_WINDOWTEXT = "#DESCRIPTION#";
         }},
        {"about box", 151,
         [](QWidget& p) {
             Type(p, 1020, "Rescue");
             Type(p, 1025, "2.0");
             Type(p, 1024, "June 1, 2026");
             Type(p, 1023, "Our site");
             Type(p, 1026, "https://rescue.example.org/");
             Type(p, 1030, "About Rescue");
             Type(p, 1033, "Made by us.");
             Type(p, 1021, "/srv/pictures/logo.png");
         },
         [](CSelfExeSettings& s) {
             s.PRODUCTNAME = "Rescue";
             s.PRODUCTVERSION = "2.0";
             s.RELEASEDATE = "June 1, 2026";
             s.WEBSITETEXT = "Our site";
             s.WEBSITEURL = "https://rescue.example.org/";
             s.WINDOWTITLE = "About Rescue";
             s.ABOUTBOX_WINDOWTEXT = "Made by us.";
             s.ABOUTBOX_PICTUREPATH = "/srv/pictures/logo.png";
             s.ABOUTBOX_CUSTOMPICTURE = 1; // a path is a custom picture
         }},
        {"options", 165,
         [](QWidget& p) {
             Check(p, 1036, true); // Windows XP Home
             Check(p, 1050, true); // Windows Vista
             Pick(p, 1228, 2);
         },
         [](CSelfExeSettings& s) {
             // The two ticked boxes together give 0x120. UntouchedTextsKeepTheirBytes shows that
             // 1036 alone accounts for 0x020, so 1050 gives 0x100.
             s.WINVERFAILEXECUTE = 0x120;
             s.EXECUTIONLEVEL = 2;
         }},
        {"disk creation", 154,
         [](QWidget& p) {
             Check(p, 1049, false);
             Check(p, 1126, false);
             Check(p, 1221, true);
             Check(p, 1131, false);
         },
         [](CSelfExeSettings& s) {
             s.CONFIRMOVERWRITE = 0;
             s.WARNDRIVETYPE = 0;
             s.WARNSECTORS = 1;
             s.PROTECTCDRIVE = 0;
         }},
        {"floppy disk", 228,
         [](QWidget& p) {
             Check(p, 1053, true);
             Check(p, 1051, true);
             Check(p, 1052, true);
         },
         [](CSelfExeSettings& s) {
             s.FLOPPYSCANMEDIA = 1;
             s.FLOPPYVERIFYWRITE = 1;
             s.FLOPPYFORMATDISK = 1;
         }},
        {"post action", 161,
         [](QWidget& p) {
             Check(p, 1055, false);
             Check(p, 1056, false);
             Pick(p, 1047, 7);
         },
         [](CSelfExeSettings& s) {
             s.INFORMSUCCESS = 0;
             s.PLAYSOUND = 0;
             s.SESSIONRESTART = 7;
         }},
    };
    TempDir dir;
    WidgetUserInterface ui;
    for (const Case& c : cases) {
        // Every case runs twice, closing with button 1 (OK) and then button 2 (Cancel), each time
        // on a fresh document.
        for (const bool ok : {true, false}) {
            const QString what = QString::fromUtf8(c.what) + (ok ? " OK" : " Cancel");
            CSelfExeDocument document(ui, {});
            document.Settings().FilePath = dir.File(std::string(c.what) + ".ssf");
            QCOMPARE(document.WriteSettingsFile(), 0);
            // The defaults are written first, so `before` holds the exact bytes that Cancel must
            // leave unchanged.
            const std::string before = FileText(document.Settings().FilePath);

            CSelfExeSettingsDlg editor(document.Settings());
            editor.show();
            QWidget& page = Page(editor, c.page);
            editor.SelectPage(static_cast<CSelfExePage&>(page));
            c.change(page);
            QTest::mouseClick(FindControl<QPushButton>(editor, ok ? 1 : 2), Qt::LeftButton);
            // The file is written again even after Cancel, which checks that rewriting the
            // unchanged settings reproduces the same bytes.
            QCOMPARE(document.WriteSettingsFile(), 0);

            CSelfExeSettings expected;
            expected.FilePath = document.Settings().FilePath;
            if (ok) {
                c.expected(expected);
            } else {
                QVERIFY2(FileText(expected.FilePath) == before, qPrintable(what));
            }
            // Checking both in memory and after a read-back catches a field the dialog sets that
            // the writer drops or the reader misreads.
            QVERIFY2(document.Settings() == expected, qPrintable(what));
            QVERIFY2(ReadBack(expected.FilePath) == expected, qPrintable(what));
        }
    }

    // Emptying the about box's picture path saves no custom picture.
    CSelfExeDocument document(ui, {});
    document.Settings().FilePath = dir.File("about.ssf");
    document.Settings().ABOUTBOX_PICTUREPATH = "/srv/logo.png";
    document.Settings().ABOUTBOX_CUSTOMPICTURE = 1;
    CSelfExeSettingsDlg editor(document.Settings());
    Type(Page(editor, 151), 1021, "");
    editor.accept();
    QCOMPARE(document.WriteSettingsFile(), 0);
    // Like the about-box case, where a path sets ABOUTBOX_CUSTOMPICTURE to 1, the flag follows the
    // path, so an empty path reads back as 0.
    QCOMPARE(ReadBack(document.Settings().FilePath).ABOUTBOX_CUSTOMPICTURE, 0);
}

void SsfEditorTest::UntouchedTextsKeepTheirBytes() {
    // Bytes that are no UTF-8, lone CR and LF characters, values outside the
    // lists and bits no box shows: opening and saving changes none of them.
    TempDir dir;
    // These values are written directly through CSelfExeSettings, so the file holds values the
    // editor's controls could not produce.
    CSelfExeSettings odd;
    odd.FilePath = dir.File("odd.ssf");
    odd.WELCOMEWINDOW_WINDOWTEXT = "caf\xE9 \r lone \n breaks\r\n";
    odd.PRODUCTNAME = std::string(5000, 'P');
    odd.SESSIONRESTART = 9;
    odd.EXECUTIONLEVEL = -1;
    odd.WINVERFAILEXECUTE = 0x10000 | 0x020;
    CErrorInfo error;
    QCOMPARE(odd.WriteSettingsFile(error), 0);
    const std::string before = FileText(odd.FilePath);

    WidgetUserInterface ui;
    CSelfExeDocument document(ui, {});
    QCOMPARE(document.ReadSettingsFile(false, false, odd.FilePath), 0);
    CSelfExeSettingsDlg editor(document.Settings());
    // Accepting without touching any control must reproduce the file byte for byte.
    editor.accept();
    QCOMPARE(document.WriteSettingsFile(), 0);
    QCOMPARE(FileText(odd.FilePath), before);

    // A change to one box keeps the bits the boxes do not show.
    CSelfExeSettingsDlg again(document.Settings());
    Check(Page(again, 165), 1036, false);
    again.accept();
    // Worked example: 0x10000 | 0x020 with box 1036 cleared leaves 0x10000, so clearing the box
    // removes only its own bit.
    QCOMPARE(document.Settings().WINVERFAILEXECUTE, 0x10000);
}

void SsfEditorTest::CheckBoxesEnableTheirControls() {
    CSelfExeSettings settings;
    settings.UPDATEWINDOW_DISPLAYWINDOW = 0;
    settings.FLOPPYFORMATDISK = 0;
    CSelfExeSettingsDlg editor(settings);
    QWidget& update = Page(editor, 167);
    // These controls follow checkbox 1027 on the update page: they are disabled while the page is
    // switched off and enabled once it is ticked.
    const int dependents[] = {1039, 1041, 1022, 1153, 1032, 1033};
    for (int number : dependents) {
        QVERIFY(!Control<QWidget>(update, number).isEnabled());
    }
    Check(update, 1027, true);
    for (int number : dependents) {
        QVERIFY(Control<QWidget>(update, number).isEnabled());
    }
    QWidget& windows = Page(editor, 158);
    // Clearing 1118 disables 1175, 1177 and 1219. Ticking 1048 then enables 1219 again, and 1037
    // is enabled after that.
    Check(windows, 1118, false);
    QVERIFY(!Control<QWidget>(windows, 1175).isEnabled());
    QVERIFY(!Control<QWidget>(windows, 1177).isEnabled());
    QVERIFY(!Control<QWidget>(windows, 1219).isEnabled());
    Check(windows, 1048, true);
    QVERIFY(Control<QWidget>(windows, 1219).isEnabled());
    QVERIFY(Control<QWidget>(windows, 1037).isEnabled());
    // The floppy page decides once, when it is made.
    QWidget& floppy = Page(editor, 228);
    QVERIFY(!Control<QWidget>(floppy, 1054).isEnabled());
    Check(floppy, 1052, true);
    // Ticking 1052 after the page is built leaves 1054 as it was at construction.
    QVERIFY(!Control<QWidget>(floppy, 1054).isEnabled());
    QCOMPARE(editor.windowTitle(), QStringLiteral("Skerrow Settings"));
    // Ten pages, the same pages the ten cases of EveryPageReachesTheFileOnOkAndNotOnCancel touch.
    QCOMPARE(editor.Pages().size(), std::size_t(10));
}

void SsfEditorTest::ControlsCarryTheirTooltips() {
    struct Case {
        int page;
        int control;
        const char* part;
    };
    const Case cases[] = {
        {158, 1219, "scaled to a height of 296 pixels"},
        {158, 1175, "The text logical drives are listed with."},
        {247, 1150, "#CREATIONDATE# ("},
        {167, 1033, "Enter plain text accompanied with tags"},
        {167, 1022, "\"1.27.162.0\""},
        {167, 1041, "URL containing the version information."},
        {151, 1021, "scaled to 170x118 pixels"},
        {165, 1228, "choose requireAdministrator"},
        {161, 1047, "Session related actions"},
        {228, 1053, "display the size of floppy disks"},
    };
    CSelfExeSettings settings;
    CSelfExeSettingsDlg editor(settings);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (const Case& c : cases) {
        const QString tip = Control<QWidget>(Page(editor, c.page), c.control).toolTip();
        // Tips are compared after simplified(), so line breaks and runs of spaces inside them do
        // not matter. A failure prints the control number and the whole tip.
        QVERIFY2(tip.simplified().contains(QString::fromUtf8(c.part)),
                 qPrintable(QString::number(c.control) + ": " + tip));
    }
}

void SsfEditorTest::PicturesArePreviewedAsTheStubLoadsThem() {
    TempDir dir;
    // A 2 x 1 BMP: a red pixel and a blue one, 24 bits, bottom-up.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0, 0, 40,  0,   0, 0, 2, 0, 0,
                                 0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0, 8, 0,   0,   0, 0, 0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 0, 0, 255, 255, 0, 0, 0, 0};
    // The same bytes are written under two names, so only the extension differs between the
    // working file and the refused one.
    for (const char* name : {"pic.bmp", "pic.jpeg"}) {
        std::ofstream(dir.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
    }
    CPictureImage picture;
    QVERIFY(picture.LoadFromFile(dir.File("pic.bmp"), "BMP"));
    // ToImage is checked pixel by pixel against the order the comment above gives.
    const QImage image = CPicturePreview::ToImage(picture);
    QCOMPARE(image.size(), QSize(2, 1));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 255));

    CSelfExeSettings settings;
    settings.WINDOWS_CUSTOMPICTURE = 1;
    settings.WINDOWS_PICTUREPATH = dir.File("pic.bmp");
    CSelfExeSettingsDlg editor(settings);
    // The preview is found by object name, and it loads WINDOWS_PICTUREPATH when the editor is
    // built, before any typing.
    auto* preview = editor.findChild<CPicturePreview*>(QStringLiteral("WindowsPicturePreview"));
    QVERIFY(preview->HasPicture());
    // A four-letter extension gives no picture type: the stub would stop with
    // the unsupported-format message, and the preview says so.
    Type(Page(editor, 158), 1219, QString::fromStdString(dir.File("pic.jpeg")));
    QVERIFY(!preview->HasPicture());
    QVERIFY(preview->text().contains(QStringLiteral("unsupported format")));
    // For a file that does not exist, the preview text names the file.
    Type(Page(editor, 158), 1219, QString::fromStdString(dir.File("missing.png")));
    QVERIFY(!preview->HasPicture());
    QVERIFY(preview->text().contains(QStringLiteral("missing.png")));
}

void SsfEditorTest::NewSetStartsFromTheDefaults() {
    TempDir dir;
    WidgetUserInterface ui;
    int asked = 0;
    // The save dialog answers new.ssf and the open dialog is never expected. `asked` shows how
    // many file dialogs were raised.
    CSelfExeCommands commands(nullptr, ui, Answering(std::nullopt, dir.File("new.ssf"), &asked));
    CSelfExeSettings& document = commands.Document().Settings();
    document.FilePath = dir.File("old.ssf");
    document.PRODUCTNAME = "Old";
    document.PLAYSOUND = 0;

    // Cancel in the editor writes nothing and asks for no file.
    {
        BoxAnswerer boxes;
        boxes.dialogs = [](QWidget& dialog) {
            // Returning true tells BoxAnswerer that the editor dialog was handled here by
            // rejecting it.
            static_cast<QDialog&>(dialog).reject();
            return true;
        };
        commands.NewSet();
    }
    QCOMPARE(asked, 0);
    QVERIFY(!std::filesystem::exists(dir.File("new.ssf")));
    // old.ssf was only a path and was never written, so neither file exists after the rejected
    // NewSet.
    QVERIFY(!std::filesystem::exists(dir.File("old.ssf")));

    // OK: the defaults go to the file the save dialog names.
    {
        BoxAnswerer boxes;
        QString caption;
        boxes.dialogs = [&](QWidget& dialog) {
            caption = dialog.windowTitle();
            static_cast<QDialog&>(dialog).accept();
            return true;
        };
        commands.NewSet();
        QCOMPARE(caption, QStringLiteral("Skerrow Settings"));
    }
    QCOMPARE(asked, 1);
    CSelfExeSettings defaults;
    defaults.FilePath = dir.File("new.ssf");
    // The file matches what a default-constructed settings object writes, so the earlier
    // PRODUCTNAME and PLAYSOUND values do not leak into the new set.
    QCOMPARE(FileText(defaults.FilePath), defaults.SettingsFileText());
    QVERIFY(commands.Document().Settings() == defaults);
}

void SsfEditorTest::OpenSetOfADamagedFileKeepsTheDocument() {
    TempDir dir;
    CSelfExeSettings good;
    good.FilePath = dir.File("good.ssf");
    good.PRODUCTNAME = "Good";
    CErrorInfo error;
    QCOMPARE(good.WriteSettingsFile(error), 0);
    std::ofstream(dir.File("damaged.ssf")) << "<SELFEXESET version=\"004\"><ABOUTBOX><PRODUCTNAME>Bad";
    std::ofstream(dir.File("newer.ssf"))
        << "<?xml version=\"1.0\"?>\n<SELFEXESET version=\"005\">"
           "<ABOUTBOX><PRODUCTNAME>Newer</PRODUCTNAME></ABOUTBOX></SELFEXESET>";
    // The length is given explicitly because the data holds NUL bytes that would end a C string.
    std::ofstream(dir.File("binary.ssf"), std::ios::binary).write("\x89PNG\r\n\x1a\n\0\0", 10);

    struct Case {
        const char* file;
        // A null message means the editor opens. An empty prefix means any non-empty message is
        // accepted.
        const char* message; // start of the message; none: the editor opens
    };
    const Case cases[] = {
        {"good.ssf", nullptr},
        {"damaged.ssf", ""},
        {"newer.ssf", "The file "},
        {"binary.ssf", ""},
        {"missing.ssf", "Failed to open "},
    };
    for (const Case& c : cases) {
        WidgetUserInterface ui;
        CSelfExeCommands commands(nullptr, ui, Answering(dir.File(c.file), std::nullopt));
        // The marker value shows whether a failed open left the current document untouched.
        commands.Document().Settings().PRODUCTNAME = "Kept";
        BoxAnswerer boxes;
        QString caption;
        boxes.dialogs = [&](QWidget& dialog) {
            caption = dialog.windowTitle();
            static_cast<QDialog&>(dialog).reject();
            return true;
        };
        commands.OpenSet();
        if (c.message == nullptr) {
            QCOMPARE(caption, QString::fromStdString("Skerrow Settings - " + dir.File(c.file)));
            QCOMPARE(commands.Document().Settings().PRODUCTNAME, std::string("Good"));
            QVERIFY(boxes.Texts().isEmpty());
        } else {
            // When the file fails to load, the editor must not open at all, so no caption is
            // recorded.
            QVERIFY2(caption.isEmpty(), c.file);
            QCOMPARE(commands.Document().Settings().PRODUCTNAME, std::string("Kept"));
            QVERIFY2(boxes.Texts().size() == 1 && boxes.Texts()[0].startsWith(QString::fromUtf8(c.message)) &&
                         !boxes.Texts()[0].isEmpty(),
                     c.file);
        }
    }
}

void SsfEditorTest::SavingAsksBeforeReplacing() {
    TempDir dir;
    std::ofstream(dir.File("taken.ssf")) << "something else";
    for (const bool replace : {false, true}) {
        WidgetUserInterface ui;
        CSelfExeDocument document(ui, Answering(std::nullopt, dir.File("taken.ssf")));
        BoxAnswerer boxes{replace ? QMessageBox::Yes : QMessageBox::No};
        // A refused replacement returns -3 and leaves the other file as it was. An accepted one
        // returns 0 and overwrites it.
        QCOMPARE(document.WriteSettingsFile(), replace ? 0 : -3);
        QCOMPARE(boxes.Texts(), QStringList{QString::fromStdString(
                                    dir.File("taken.ssf") + " already exists.\nDo you want to replace it?")});
        QCOMPARE(FileText(dir.File("taken.ssf")) == "something else", !replace);
        // Refused, the document stays new: the next save asks again.
        QCOMPARE(document.Settings().FilePath.empty(), !replace);
    }
    // A cancelled save dialog writes nothing.
    WidgetUserInterface ui;
    CSelfExeDocument document(ui, Answering(std::nullopt, std::nullopt));
    // A cancelled save dialog gives -1.
    QCOMPARE(document.WriteSettingsFile(), -1);
}

void SsfEditorTest::PreviewFileIsPrivateAndGoneAfterwards() {
    TempDir dir;
    CSelfExeSettings chosen;
    chosen.FilePath = dir.File("shown.ssf");
    chosen.MAINWINDOW_WINDOWHEADING1 = "Previewed heading";
    chosen.EXECUTIONLEVEL = 2;
    CErrorInfo error;
    QCOMPARE(chosen.WriteSettingsFile(error), 0);

    struct Seen {
        std::string path;
        bool regular = false;
        unsigned fileMode = 0;
        unsigned folderMode = 0;
        std::string heading;
        std::uint64_t imageSize = 1;
    };
    for (const bool starts : {true, false}) {
        Seen seen;
        CSelfExePreview::Hooks hooks;
        // The hooks replace the file choice, the stub, the temporary folder, window hiding and the
        // program start. This lets runAndWait inspect the generated program while it exists.
        hooks.chooseFile = [&] { return std::optional<std::string>(chosen.FilePath); };
        hooks.stubSource = DRAVELON_PROGRAM;
        hooks.tempDir = dir.Path();
        bool hidden = false;
        bool shownAgain = false;
        hooks.hideWindow = [&] { hidden = true; };
        // shownAgain is true only if the window was hidden before it was shown again.
        hooks.showWindow = [&] { shownAgain = hidden; };
        hooks.runAndWait = [&](const std::string& program) {
            seen.path = program;
            // The file is inspected inside runAndWait because it and its folder are removed once
            // Run returns.
            struct stat file {};
            struct stat folder {};
            seen.regular = stat(program.c_str(), &file) == 0 && S_ISREG(file.st_mode);
            // The mask 07777 keeps the permission bits together with the setuid, setgid and sticky
            // bits and drops the file type.
            seen.fileMode = file.st_mode & 07777;
            stat(std::filesystem::path(program).parent_path().c_str(), &folder);
            seen.folderMode = folder.st_mode & 07777;
            CImageFile image;
            image.SetFileName(program);
            // The settings embedded in the generated program are read back to prove that the
            // chosen file's values went in.
            if (image.OpenFile(platform::File::ReadAccess) == 0 && image.ReadInfo() == 0) {
                seen.heading = image.Settings().MAINWINDOW_WINDOWHEADING1;
                // imageSize starts at 1, so the expected 0 can only come from a successful
                // ReadInfo.
                seen.imageSize = image.FileInfo().UncompressedSize;
            }
            image.CloseFile();
            return starts;
        };
        WidgetUserInterface ui;
        BoxAnswerer boxes;
        CSelfExePreview preview(ui, hooks);
        // A program that fails to start gives -5 and one message box.
        QCOMPARE(preview.Run(), starts ? 0 : -5);
        QVERIFY(hidden && shownAgain);
        QVERIFY(seen.regular);
        QCOMPARE(seen.fileMode, 0700u);
        QCOMPARE(seen.folderMode, 0700u);
        const std::string name = std::filesystem::path(seen.path).filename().string();
        // Worked example: "Dravelon" (8 characters) plus ".exe" (4) in 18 characters leaves 6
        // characters between them.
        QVERIFY2(name.size() == 18 && name.starts_with("Dravelon") && name.ends_with(".exe"), name.c_str());
        QCOMPARE(seen.heading, std::string("Previewed heading"));
        QCOMPARE(seen.imageSize, std::uint64_t(0));
        // Nothing is left: not the file, not its folder.
        QVERIFY(!std::filesystem::exists(seen.path));
        QVERIFY(!std::filesystem::exists(std::filesystem::path(seen.path).parent_path()));
        QCOMPARE(boxes.Texts(),
                 starts ? QStringList()
                        : QStringList{QStringLiteral("Failed to start preview of Skerrow wizard.")});
    }
}

void SsfEditorTest::PreviewOfAFileThatCannotBeReadSaysWhy() {
    // The menu command asks with the document's own open dialog; a file that
    // cannot be read is told and nothing is written or started.
    TempDir dir;
    std::ofstream(dir.File("newer.ssf"))
        << "<?xml version=\"1.0\"?>\n<SELFEXESET version=\"005\"></SELFEXESET>";
    // TMPDIR is pointed at an empty private folder so is_empty can prove that nothing was written.
    // Afterwards the old value is restored, or the variable is unset if it had none.
    const char* tmp = std::getenv("TMPDIR");
    const std::string oldTmp = tmp ? tmp : "";
    const std::string privateTmp = dir.File("tmp");
    std::filesystem::create_directory(privateTmp);
    setenv("TMPDIR", privateTmp.c_str(), 1);
    for (const char* file : {"newer.ssf", "missing.ssf"}) {
        WidgetUserInterface ui;
        CSelfExeCommands commands(nullptr, ui, Answering(dir.File(file), std::nullopt));
        BoxAnswerer boxes;
        commands.PreviewSet();
        QVERIFY2(boxes.Texts().size() == 1, file);
        // The newer file yields a message starting "The file " followed by its path, and the
        // missing file yields "Failed to open " followed by its path.
        QVERIFY2(boxes.Texts()[0].startsWith(QString::fromStdString(
                     std::string(file) == "newer.ssf" ? "The file " + dir.File(file)
                                                      : "Failed to open " + dir.File(file))),
                 qPrintable(boxes.Texts()[0]));
        QVERIFY(std::filesystem::is_empty(privateTmp));
    }
    if (tmp) {
        setenv("TMPDIR", oldTmp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

DRAVELON_GUI_TEST_MAIN(SsfEditorTest)
#include "ssfeditor_test.moc"
