// SPDX-License-Identifier: GPL-3.0-or-later
// Photographs the ten pages of the wizard settings editor, with pictures
// chosen for the welcome page and the about box, for a look at how they are
// laid out (scripts/screenshots.sh runs it under Xvfb): ssfeditor-1.png to
// ssfeditor-10.png in the folder given as the first argument.

#include "core/settings/selfexesettings.h"
#include "dravelon/ssfeditor/selfexepage.h"
#include "dravelon/ssfeditor/selfexesettingsdlg.h"
#include "guitesting.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

// A picture of the given size with a gradient, saved as PNG.
std::string MakePicture(const TempDir& dir, const char* name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x30, 0x60, 0xa0));
    gradient.setColorAt(1, QColor(0xe0, 0xa0, 0x40));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const std::string path = dir.File(name);
    image.save(QString::fromStdString(path));
    return path;
}

int Photograph(const QString& folder) {
    TempDir dir;
    CSelfExeSettings settings;
    settings.FilePath = "/home/author/rescue-stick.ssf";
    settings.WINDOWS_CUSTOMPICTURE = 1;
    settings.WINDOWS_PICTUREPATH = MakePicture(dir, "welcome.png", QSize(164, 296));
    settings.ABOUTBOX_PICTUREPATH = MakePicture(dir, "logo.png", QSize(200, 119));
    settings.ABOUTBOX_CUSTOMPICTURE = 1;
    settings.UPDATEWINDOW_DISPLAYWINDOW = 1;
    CSelfExeSettingsDlg editor(settings);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor)) {
        return 1;
    }
    bool saved = true;
    int number = 1;
    for (CSelfExePage* page : editor.Pages()) {
        editor.SelectPage(*page);
        QTest::qWait(300);
        const QString path = folder + QStringLiteral("/ssfeditor-%1.png").arg(number++);
        if (!editor.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            saved = false;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    return RunGuiTest(argc, argv, [&](int count, char** values) {
        QApplication application(count, values);
        return Photograph(folder);
    });
}
