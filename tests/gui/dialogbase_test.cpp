// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog base and its controls on the offscreen platform.
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/dirdialog.h"
#include "dravelon/ui/hyperlink.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/mydialog.h"
#include "dravelon/ui/mylistctrl.h"
#include "dravelon/ui/resizectrl.h"
#include "dravelon/ui/tooltips.h"
#include "dravelon/ui/uieffects.h"
#include "dravelon/ui/uioptions.h"
#include "guitesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

// Checks the dialog base and its controls on Qt's offscreen platform, one behaviour per test slot.
// Most slots build a control without a parent on the stack, show it only where layout, painting or
// input matters, and read results back through the control's own accessors. Several slots change
// process-wide UiOptions settings and put them back at the end, so later slots start from the same
// state. Message boxes are captured by BoxAnswerer, and timer-driven behaviour such as fading and
// delayed relayout is awaited with QTRY macros or fixed waits.
class DialogBaseTest : public QObject {
    Q_OBJECT

private slots:
    void NumberedControlsGetTheirTooltips();
    void TooltipsAreBrokenAtTheirWidth();
    void TheTooltipDelayFollowsTheSetting();
    void ModalResultTellsHowTheDialogEnded();
    void EscapeInAPageTextFieldIsSwallowed();
    void PlacementIsRestoredOnlyWhereStored();
    void FadeStepsAreTheSpecifiedOnes();
    void DraggingFadesOnlyWithTheSetting();
    void AFadeTurnsBackFromWhereItGot();
    void ResizeRulesShareTheSizeChange();
    void ResizeLayoutFollowsTheDialog();
    void ListHeadersSortByTheirKind();
    void ListExportsWhatItShows();
    void ListColumnsTakeTheirShareOfWidth();
    void ListPaintsTheSortedColumnGrey();
    void ListHeaderMenuHidesColumnsButNotTheLast();
    void ListCellsTooNarrowShowTheirTextAsATip();
    void HistoryKeepsItsNamesSortedAndUnique();
    void HistoryLoadsAtMostItsLimit();
    void DeleteInTheDroppedListRemovesTheEntry();
    void DropListItemsCarryTheirValues();
    void ButtonShowsTheIconOfItsState();
    void LinkReportsWhatItCouldNotOpen();
    void FolderChooserStartsWithoutTrailingSlash();
};

// Numbered attaches a control number to a widget, and the tooltip text comes from an entry for
// that number; the tips are checked after show. 1016 has an entry, while 1015 has none and stays
// without a tip. An unnumbered widget reports number 0, and FindControl finds a widget by that
// same number.
void DialogBaseTest::NumberedControlsGetTheirTooltips() {
    CMyDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* numbered = Numbered(new QPushButton(QStringLiteral("Read Disk"), &dialog), 1016);
    auto* withoutEntry = Numbered(new QPushButton(QStringLiteral("Browse..."), &dialog), 1015);
    auto* plain = new QPushButton(QStringLiteral("x"), &dialog);
    layout->addWidget(numbered);
    layout->addWidget(withoutEntry);
    layout->addWidget(plain);
    dialog.show();
    QCOMPARE(numbered->toolTip(), QStringLiteral("Create image file from disk drive."));
    QCOMPARE(numbered->toolTipDuration(), kTooltipDuration);
    QVERIFY(withoutEntry->toolTip().isEmpty());
    QVERIFY(plain->toolTip().isEmpty());
    QCOMPARE(FindControl<QPushButton>(dialog, 1016), numbered);
    QCOMPARE(ControlNumber(*numbered), 1016);
    QCOMPARE(ControlNumber(*plain), 0);
}

// WrapToWidth may only turn spaces into line breaks. Every line must fit kTooltipWidth in the
// tooltip font, and the paragraph break must stay. With the breaks turned back into spaces, the
// text must equal the original with its own break turned into a space.
void DialogBaseTest::TooltipsAreBrokenAtTheirWidth() {
    const QFontMetrics metrics(QToolTip::font());
    const QString text =
        QStringLiteral("If alpha blending should be used when windows are moved. This will make the windows "
                       "semi-transparent "
                       "revealing windows located underneath.\nA second paragraph stays on its own line.");
    const QString wrapped = WrapToWidth(text, metrics, kTooltipWidth);
    const QStringList lines = wrapped.split(QLatin1Char('\n'));
    QVERIFY(lines.size() >= 3);
    for (const QString& line : lines) {
        QVERIFY2(metrics.horizontalAdvance(line) <= kTooltipWidth, qPrintable(line));
    }
    QVERIFY(lines.contains(QStringLiteral("A second paragraph stays on its own line.")));
    QString rejoined = wrapped;
    rejoined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString original = text;
    original.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(rejoined, original);
    // A word longer than the width keeps a line of its own rather than being cut.
    const QString longWord(200, QLatin1Char('m'));
    QCOMPARE(WrapToWidth(QStringLiteral("a ") + longWord + QStringLiteral(" b"), metrics, kTooltipWidth),
             QStringLiteral("a\n") + longWord + QStringLiteral("\nb"));
}

void DialogBaseTest::TheTooltipDelayFollowsTheSetting() {
    // InstallTooltipDelayStyle makes the application style answer the wake-up delay hint from the
    // setting, so every change is seen at once; it is tried at 0, 500 and 1750.
    InstallTooltipDelayStyle();
    for (const std::uint32_t delay : {0u, 500u, 1750u}) {
        UiOptions::SetTooltipDelay(delay);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), static_cast<int>(delay));
    }
    // The setting is process-wide, so it is put back to 500 for the slots that follow.
    UiOptions::SetTooltipDelay(500);
}

// A dialog not yet ended reports -1, accept gives 1 and reject gives 2, while done passes its own
// code through unchanged.
void DialogBaseTest::ModalResultTellsHowTheDialogEnded() {
    struct Case {
        const char* label;
        std::function<void(CMyDialog&)> end;
        int expected;
    };
    const Case cases[] = {
        {"OK", [](CMyDialog& d) { d.accept(); }, 1},
        {"Cancel", [](CMyDialog& d) { d.reject(); }, 2},
        {"own result", [](CMyDialog& d) { d.done(-1); }, -1},
    };
    for (const Case& c : cases) {
        CMyDialog dialog;
        QCOMPARE(dialog.ModalResult(), -1);
        dialog.show();
        c.end(dialog);
        QVERIFY2(dialog.ModalResult() == c.expected, c.label);
    }
}

// The inner CMyDialog is turned into a plain child widget so it acts as a page inside outer, with
// SetControlParent set as well. Waiting for exposure lets the key clicks reach a shown window.
void DialogBaseTest::EscapeInAPageTextFieldIsSwallowed() {
    QDialog outer;
    auto* layout = new QVBoxLayout(&outer);
    auto* page = new CMyDialog(&outer);
    page->setWindowFlags(Qt::Widget);
    page->SetControlParent(true);
    auto* pageLayout = new QVBoxLayout(page);
    auto* text = new QPlainTextEdit(page);
    auto* line = new QLineEdit(page);
    pageLayout->addWidget(text);
    pageLayout->addWidget(line);
    layout->addWidget(page);
    outer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outer));

    text->setFocus();
    // In the multi-line field Escape is consumed. In the single-line field it goes on to outer,
    // where QDialog's own Escape handling rejects the dialog.
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY2(outer.isVisible(), "Escape in a multi-line field of a page closes nothing");
    QVERIFY(page->isVisible());

    line->setFocus();
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY2(!outer.isVisible(), "elsewhere Escape reaches the dialog around the page");
    QCOMPARE(outer.result(), static_cast<int>(QDialog::Rejected));
}

void DialogBaseTest::PlacementIsRestoredOnlyWhereStored() {
    struct Case {
        const char* label;
        WindowPlacement stored;
        bool position;
        bool size;
        bool moves;
        bool resizes;
    };
    // The cases show the rules. A stored x of 0 means no position is stored, and the position
    // applies only when asked and stored. The size applies only when asked, and a height of 0
    // leaves it alone. Starting at 250×150 at (10, 20), only the fourth case ends at 300×200.
    const Case cases[] = {
        {"nothing stored", {0, 0, 0, 0}, true, true, false, false},
        {"x of 0 means not stored", {0, 120, 300, 200}, true, false, false, false},
        {"both position values", {140, 120, 300, 200}, true, false, true, false},
        {"size asked for as well", {140, 120, 300, 200}, true, true, true, true},
        {"a height of 0 keeps the size", {140, 120, 300, 0}, false, true, false, false},
    };
    for (const Case& c : cases) {
        CMyDialog dialog;
        dialog.resize(250, 150);
        dialog.move(10, 20);
        const QPoint before = dialog.pos();
        dialog.RestorePlacement(c.stored, c.position, c.size);
        QVERIFY2((dialog.pos() != before) == c.moves, c.label);
        if (c.moves) {
            QCOMPARE(dialog.pos(), QPoint(c.stored.x, c.stored.y));
        }
        QVERIFY2((dialog.size() == QSize(c.stored.width, c.stored.height)) == c.resizes, c.label);
    }
    // A place that would leave the window out of sight is pulled onto the screen.
    CMyDialog far;
    far.resize(250, 150);
    far.RestorePlacement(WindowPlacement{5000, 4000, 0, 0}, true, false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(QRect(far.pos(), far.size())));
    // QRect::right() is left + width − 1, so screen.right() + 1 − 250 puts the window's right edge
    // on the screen's last column; the bottom works the same way.
    QCOMPARE(far.pos(), QPoint(screen.right() + 1 - 250, screen.bottom() + 1 - 150));

    CMyDialog minimised;
    minimised.showMinimized();
    // A minimised dialog reports a default-built WindowPlacement rather than its minimised
    // geometry.
    QCOMPARE(minimised.Placement(), WindowPlacement());
}

void DialogBaseTest::FadeStepsAreTheSpecifiedOnes() {
    QCOMPARE(CUIEffects::FadeSteps(255, 128),
             (std::vector<int>{242, 230, 217, 204, 192, 179, 166, 153, 141, 128}));
    QCOMPARE(CUIEffects::FadeSteps(128, 255),
             (std::vector<int>{141, 153, 166, 179, 192, 204, 217, 230, 242, 255}));
    // From part-way the steps go on from there and stop at or beyond the end.
    QCOMPARE(CUIEffects::FadeSteps(200, 128), (std::vector<int>{187, 175, 162, 149, 137, 124}));
    QCOMPARE(CUIEffects::FadeSteps(250, 255), (std::vector<int>{255}));
    QVERIFY(CUIEffects::FadeSteps(128, 128).empty());
}

namespace {

// Moves reported as a window manager reports a drag: one every 30 ms while it lasts.
class Drag {
public:
    // Reports one move at once and then one every 30 ms. The lambda keeps a reference to effects,
    // so a Drag must end before the CUIEffects it drives. The timer is a member, so destroying the
    // Drag also stops the reports.
    explicit Drag(CUIEffects& effects) {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [&effects] { effects.DragMoved(); });
        effects.DragMoved();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

void DialogBaseTest::DraggingFadesOnlyWithTheSetting() {
    // Translucency is marked supported first, since without it the fade setting reads as off, as
    // the end of this slot checks.
    UiOptions::SetTranslucencySupported(true);
    for (const bool on : {false, true}) {
        UiOptions::SetFadeWhileDragging(on);
        QWidget window;
        window.show();
        CUIEffects effects(window);
        effects.Enable();
        QCOMPARE(effects.Enabled(), on);
        Drag drag(effects);
        if (on) {
            // With fading on, alpha reaches kMinimumAlpha, and the window opacity is alpha / 255.
            // Waiting three times kDragQuietMs while moves keep coming every 30 ms must not start
            // the way back; only after the moves stop does alpha return to kMaximumAlpha.
            QTRY_COMPARE(effects.Alpha(), CUIEffects::kMinimumAlpha);
            QCOMPARE(qRound(window.windowOpacity() * 255), CUIEffects::kMinimumAlpha);
            // It stays translucent while the drag goes on.
            QTest::qWait(3 * CUIEffects::kDragQuietMs);
            QCOMPARE(effects.Alpha(), CUIEffects::kMinimumAlpha);
            drag.Stop();
            QTRY_COMPARE(effects.Alpha(), CUIEffects::kMaximumAlpha);
        } else {
            QTest::qWait(3 * CUIEffects::kDragQuietMs);
            QCOMPARE(effects.Alpha(), CUIEffects::kMaximumAlpha);
            drag.Stop();
        }
        // Either way, the window ends fully opaque.
        QCOMPARE(window.windowOpacity(), 1.0);
    }
    // Where the window system cannot make windows translucent, the setting
    // does nothing.
    UiOptions::SetFadeWhileDragging(true);
    UiOptions::SetTranslucencySupported(false);
    QVERIFY(!UiOptions::FadeWhileDragging());
    // Both process-wide settings are put back for later slots.
    UiOptions::SetFadeWhileDragging(false);
    UiOptions::SetTranslucencySupported(true);
}

void DialogBaseTest::AFadeTurnsBackFromWhereItGot() {
    UiOptions::SetTranslucencySupported(true);
    UiOptions::SetFadeWhileDragging(true);
    QWidget window;
    window.show();
    CUIEffects effects(window);
    effects.Enable();
    std::vector<int> alphas;
    // Every AlphaChanged value is recorded.
    connect(&effects, &CUIEffects::AlphaChanged, [&](int alpha) { alphas.push_back(alpha); });
    {
        Drag drag(effects);
        // The drag runs until alpha is below 230, past the second of the 255-to-128 steps, and
        // then ends part-way.
        QTRY_VERIFY(effects.Alpha() < 230);
        drag.Stop();
    }
    effects.DragEnded();
    const int turned = effects.Alpha();
    // The list is cleared after reading where the fade turned, so it holds only the steps back up,
    // which must equal FadeSteps from that value.
    alphas.clear();
    QTRY_COMPARE(effects.Alpha(), CUIEffects::kMaximumAlpha);
    // Upwards from where the fade down was, in the same steps.
    QCOMPARE(alphas, CUIEffects::FadeSteps(turned, CUIEffects::kMaximumAlpha));

    // Switching the setting off makes the window opaque again and keeps it so.
    Drag drag(effects);
    QTRY_VERIFY(effects.Alpha() < 255);
    effects.Disable();
    QCOMPARE(window.windowOpacity(), 1.0);
    QTest::qWait(100);
    QCOMPARE(window.windowOpacity(), 1.0);
    drag.Stop();
    UiOptions::SetFadeWhileDragging(false);
}

void DialogBaseTest::ResizeRulesShareTheSizeChange() {
    struct Case {
        const char* label;
        CResizeCtrl::Rule rule;
        QRect expected;
    };
    // A rule holds four percentages of the size change: how far the left edge moves with the width
    // change, how far the top moves with the height change, and how much of each change the width
    // and height take. With a change of 40 × 30, {0, 0, 50, 0} widens 100 by 40 × 50% = 20, to
    // 120. {33, 0, 0, 0} moves x by 40 × 33% = 13.2, rounded to 13, giving 23.
    const QRect base(10, 20, 100, 50);
    const QSize delta(40, 30);
    const Case cases[] = {
        {"stays", {0, 0, 0, 0}, QRect(10, 20, 100, 50)},
        {"grows with the dialog", {0, 0, 100, 100}, QRect(10, 20, 140, 80)},
        {"keeps its distance to the bottom", {0, 100, 0, 0}, QRect(10, 50, 100, 50)},
        {"keeps to the bottom-right corner", {100, 100, 0, 0}, QRect(50, 50, 100, 50)},
        {"takes half of the width", {0, 0, 50, 0}, QRect(10, 20, 120, 50)},
        {"a third, rounded", {33, 0, 0, 0}, QRect(23, 20, 100, 50)},
    };
    for (const Case& c : cases) {
        QVERIFY2(CResizeCtrl::Apply(base, c.rule, delta) == c.expected, c.label);
    }
    // Shrinking moves the other way.
    QCOMPARE(CResizeCtrl::Apply(base, {100, 0, 0, 0}, QSize(-10, 0)), QRect(0, 20, 100, 50));
}

void DialogBaseTest::ResizeLayoutFollowsTheDialog() {
    QWidget dialog;
    // The layout is designed at 200 × 100 dialog units. ToPixels turns dialog units into pixels
    // for the current font, and the design size in pixels is the layout's minimum.
    auto* layout = new CResizeCtrl(&dialog, QSize(200, 100));
    auto* list = new QPlainTextEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->Add(list, QRect(5, 5, 190, 70), {0, 0, 100, 100});
    layout->Add(ok, QRect(145, 80, 50, 14), {100, 100, 0, 0});
    const QSize design = layout->ToPixels(QSize(200, 100));
    QCOMPARE(layout->minimumSize(), design);
    dialog.resize(design);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect listBefore = list->geometry();
    const QRect okBefore = ok->geometry();
    QCOMPARE(listBefore, layout->ToPixels(QRect(5, 5, 190, 70)));

    // The list, with rule {0, 0, 100, 100}, grows by the whole change and keeps its corner. The OK
    // button, with {100, 100, 0, 0}, moves by the change without changing size.
    dialog.resize(design + QSize(60, 40));
    QTRY_COMPARE(list->geometry().size(), listBefore.size() + QSize(60, 40));
    QCOMPARE(list->geometry().topLeft(), listBefore.topLeft());
    QCOMPARE(ok->geometry(), okBefore.translated(60, 40));

    // Dialog units follow the font: a larger font makes a larger design.
    QFont larger = dialog.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    dialog.setFont(larger);
    QVERIFY(layout->ToPixels(QSize(200, 100)).width() > design.width());
}

// The number column sorts by the key given with SetSortKey, not by the shown text. As text, "1
// 000" would come before "20"; by key, 1000 comes after 20. Clicks go 5 pixels into a header
// section, and a second click on the same header reverses the order.
void DialogBaseTest::ListHeadersSortByTheirKind() {
    CMyListCtrl list;
    list.AddColumn(QStringLiteral("Sector"), 80, CMyListCtrl::SortKind::Number);
    list.AddColumn(QStringLiteral("Name"), 80, CMyListCtrl::SortKind::Text);
    const struct {
        const char* shown;
        std::uint64_t key;
        const char* name;
    } rows[] = {{"1 000", 1000, "beta"}, {"20", 20, "Alpha"}, {"3 000 000", 3000000, "gamma"}};
    for (const auto& row : rows) {
        const int index = list.AddRow({QString::fromUtf8(row.shown), QString::fromUtf8(row.name)});
        list.SetSortKey(index, 0, row.key);
    }
    list.show();
    auto column = [&](int c) {
        QStringList cells;
        for (int r = 0; r < list.rowCount(); ++r) {
            cells << list.item(r, c)->text();
        }
        return cells;
    };
    const QPoint sectorHeader(list.horizontalHeader()->sectionViewportPosition(0) + 5, 5);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, sectorHeader);
    QCOMPARE(column(0), (QStringList{"20", "1 000", "3 000 000"}));
    QCOMPARE(list.SortOrder(), Qt::AscendingOrder);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, sectorHeader);
    QCOMPARE(column(0), (QStringList{"3 000 000", "1 000", "20"}));
    QCOMPARE(list.SortOrder(), Qt::DescendingOrder);
    // Another header starts ascending again, without regard to case.
    const QPoint nameHeader(list.horizontalHeader()->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, nameHeader);
    QCOMPARE(list.SortColumn(), 1);
    QCOMPARE(column(1), (QStringList{"Alpha", "beta", "gamma"}));
}

// ExportText writes a tab-separated header line and then the rows in their shown order, each line
// ending in a newline, and hidden columns are left out. The sort here is descending by the offset
// key, so 512 comes before 0.
void DialogBaseTest::ListExportsWhatItShows() {
    CMyListCtrl list;
    list.AddColumn(QStringLiteral("Sector"), 80, CMyListCtrl::SortKind::Number);
    list.AddColumn(QStringLiteral("Offset"), 80, CMyListCtrl::SortKind::Number);
    list.SetSortKey(list.AddRow({QStringLiteral("2"), QStringLiteral("512 bytes")}), 1, 512);
    list.SetSortKey(list.AddRow({QStringLiteral("1"), QStringLiteral("0 bytes")}), 1, 0);
    list.SortBy(1, Qt::DescendingOrder);
    QCOMPARE(list.ExportText(), QStringLiteral("Sector\tOffset\n2\t512 bytes\n1\t0 bytes\n"));
    list.setColumnHidden(0, true);
    QCOMPARE(list.ExportText(), QStringLiteral("Offset\n512 bytes\n0 bytes\n"));
}

// The second column, given 100 as its share, takes the whole width change while the first keeps
// 100. Widening the holder by 80 gives 150 + 80 = 230, and narrowing it by 30 from 400 gives 120.
void DialogBaseTest::ListColumnsTakeTheirShareOfWidth() {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* list = new CMyListCtrl(&holder);
    list->AddColumn(QStringLiteral("Sector"), 100, CMyListCtrl::SortKind::Number);
    list->AddColumn(QStringLiteral("Offset"), 150, CMyListCtrl::SortKind::Number, 100);
    layout->addWidget(list);
    holder.resize(400, 300);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QCOMPARE(list->columnWidth(1), 150);
    holder.resize(480, 300);
    QTRY_COMPARE(list->columnWidth(1), 230);
    QCOMPARE(list->columnWidth(0), 100);
    holder.resize(370, 300);
    QTRY_COMPARE(list->columnWidth(1), 120);
}

void DialogBaseTest::ListPaintsTheSortedColumnGrey() {
    CMyListCtrl list;
    list.AddColumn(QStringLiteral("A"), 80, CMyListCtrl::SortKind::Text);
    list.AddColumn(QStringLiteral("B"), 80, CMyListCtrl::SortKind::Text);
    list.AddRow({QString(), QString()});
    list.resize(240, 120);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The colour is sampled at the centre of the empty cell from a grab of the viewport, with
    // alpha masked off.
    auto colourOf = [&](int column) {
        const QRect cell = list.visualItemRect(list.item(0, column));
        const QImage picture = list.viewport()->grab().toImage();
        return QColor(picture.pixel(cell.center())).rgb() & 0xFFFFFF;
    };
    list.SortBy(1, Qt::AscendingOrder);
    // Selection and the current item are cleared, so their highlight does not cover the sorted
    // column's background.
    list.clearSelection();
    list.setCurrentItem(nullptr);
    QCOMPARE(colourOf(1), static_cast<QRgb>(CMyListCtrl::kSortedBackground));
    QVERIFY(colourOf(0) != static_cast<QRgb>(CMyListCtrl::kSortedBackground));
}

// Each column has a menu action named by kFirstColumnCommand plus the column index, and triggering
// it toggles that column. With A hidden, hiding B is refused so one column stays visible, and
// triggering A again shows it.
void DialogBaseTest::ListHeaderMenuHidesColumnsButNotTheLast() {
    CMyListCtrl list;
    list.AddColumn(QStringLiteral("A"), 80, CMyListCtrl::SortKind::Text);
    list.AddColumn(QStringLiteral("B"), 80, CMyListCtrl::SortKind::Text);
    QMenu* menu = list.CreateHeaderMenu(&list);
    auto* first = menu->findChild<QAction*>(ControlName(CMyListCtrl::kFirstColumnCommand));
    auto* second = menu->findChild<QAction*>(ControlName(CMyListCtrl::kFirstColumnCommand + 1));
    QVERIFY(first != nullptr && second != nullptr);
    QCOMPARE(first->text(), QStringLiteral("A"));
    first->trigger();
    QVERIFY(list.isColumnHidden(0));
    second->trigger();
    QVERIFY2(!list.isColumnHidden(1), "the last visible column stays");
    first->trigger();
    QVERIFY(!list.isColumnHidden(0));
}

// A tip is given only where the text is wider than its column. The long offset in 40 pixels gets
// one, the short sector in 400 does not, and a row past the end gives an empty tip.
void DialogBaseTest::ListCellsTooNarrowShowTheirTextAsATip() {
    CMyListCtrl list;
    list.AddColumn(QStringLiteral("Offset"), 40, CMyListCtrl::SortKind::Text);
    list.AddColumn(QStringLiteral("Sector"), 400, CMyListCtrl::SortKind::Text);
    list.AddRow({QStringLiteral("1.00 MB (1 048 576 bytes)"), QStringLiteral("2 048")});
    QCOMPARE(list.CellTip(0, 0), QStringLiteral("1.00 MB (1 048 576 bytes)"));
    QVERIFY(list.CellTip(0, 1).isEmpty());
    QVERIFY(list.CellTip(5, 0).isEmpty());
}

// Sorting ignores case, so /C/x.ifu comes after /b/, though 'C' precedes 'b' in ASCII. Adding the
// edit text refuses empty text and exact duplicates, but accepts a name that differs only in case,
// and it leaves the typed text in the field. The new /B/stick.ifc lands after /b/stick.ifc, and
// /a/ sorts before /aa/ since '/' sorts before 'a'.
void DialogBaseTest::HistoryKeepsItsNamesSortedAndUnique() {
    CMyComboBox history;
    history.SetEntries(
        {QStringLiteral("/b/stick.ifc"), QStringLiteral("/a/Card.img"), QStringLiteral("/C/x.ifu")});
    QCOMPARE(history.Entries(), (QStringList{QStringLiteral("/a/Card.img"), QStringLiteral("/b/stick.ifc"),
                                             QStringLiteral("/C/x.ifu")}));
    QVERIFY2(history.currentText().isEmpty(), "loading leaves the field empty");

    struct Case {
        const char* typed;
        bool added;
    };
    const Case cases[] = {
        {"", false},
        {"/b/stick.ifc", false},
        {"/B/stick.ifc", true}, // file names differ by case here
        {"/aa/floppy.ifc", true},
    };
    for (const Case& c : cases) {
        history.setEditText(QString::fromUtf8(c.typed));
        QVERIFY2(history.AddEditTextToHistory() == c.added, c.typed);
        QCOMPARE(history.currentText(), QString::fromUtf8(c.typed));
    }
    QCOMPARE(history.Entries(), (QStringList{QStringLiteral("/a/Card.img"), QStringLiteral("/aa/floppy.ifc"),
                                             QStringLiteral("/b/stick.ifc"), QStringLiteral("/B/stick.ifc"),
                                             QStringLiteral("/C/x.ifu")}));
}

// Names are zero-padded to four digits so text order equals number order. SetEntries keeps the
// first kMaxEntries of them, as the last item shows.
void DialogBaseTest::HistoryLoadsAtMostItsLimit() {
    QStringList many;
    for (int i = 0; i < CMyComboBox::kMaxEntries + 20; ++i) {
        many << QStringLiteral("/images/%1.ifc").arg(i, 4, 10, QLatin1Char('0'));
    }
    CMyComboBox history;
    history.SetEntries(many);
    QCOMPARE(history.count(), CMyComboBox::kMaxEntries);
    QCOMPARE(history.itemText(history.count() - 1), many[CMyComboBox::kMaxEntries - 1]);
}

// The sorted history is /one, /three, /two, so row 1 is /three.ifc. The dropped view must be at
// least PopupWidth less one pixel wide. Delete on the highlighted row removes that entry without
// touching the typed text.
void DialogBaseTest::DeleteInTheDroppedListRemovesTheEntry() {
    CMyComboBox history;
    history.SetEntries(
        {QStringLiteral("/one.ifc"), QStringLiteral("/three.ifc"), QStringLiteral("/two.ifc")});
    history.setEditText(QStringLiteral("/typed.ifc"));
    history.show();
    history.showPopup();
    QTRY_VERIFY(history.view()->isVisible());
    QVERIFY(history.view()->width() >= history.PopupWidth() - 1);
    history.view()->setCurrentIndex(history.model()->index(1, 0));
    QTest::keyClick(history.view(), Qt::Key_Delete);
    QCOMPARE(history.Entries(), (QStringList{QStringLiteral("/one.ifc"), QStringLiteral("/two.ifc")}));
    QCOMPARE(history.currentText(), QStringLiteral("/typed.ifc"));
    history.hidePopup();
}

// AddItem takes the text, the image index, the indent level and the data value, as the getters
// read them back. FindExact matches only the whole text. An indent of 2 widens the popup by twice
// kIndentPixels.
void DialogBaseTest::DropListItemsCarryTheirValues() {
    CMyComboBoxEx list;
    list.SetImageList({QIcon(), QIcon()});
    list.AddItem(QStringLiteral("PhysicalDrive1"), 1, 0, 0x80000001u);
    list.AddItem(QStringLiteral("Removable Disk [sdb1]"), 0, 2, 4);
    QCOMPARE(list.Data(0), 0x80000001u);
    QCOMPARE(list.Data(1), 4u);
    QCOMPARE(list.Indent(1), 2);
    QCOMPARE(list.Image(0), 1);
    QCOMPARE(list.FindExact(QStringLiteral("Removable Disk [sdb1]")), 1);
    QCOMPARE(list.FindExact(QStringLiteral("Removable Disk")), -1);
    // An indented item needs its indentation's room in the dropped-down list.
    CMyComboBoxEx flat;
    flat.AddItem(QStringLiteral("Removable Disk [sdb1]"), 0, 0, 4);
    CMyComboBoxEx indented;
    indented.AddItem(QStringLiteral("Removable Disk [sdb1]"), 0, 2, 4);
    QCOMPARE(indented.PopupWidth() - flat.PopupWidth(), 2 * CMyComboBoxEx::kIndentPixels);
}

// Pressed has no icon set, so it shows the Normal icon, compared by the centre pixel of a 16-pixel
// rendering. The Disabled and Pressed states follow setEnabled and setDown. With a 16-pixel icon
// and 9 pixels of spacing above the caption, the size hint grows by at least 25 pixels.
void DialogBaseTest::ButtonShowsTheIconOfItsState() {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap grey(16, 16);
    grey.fill(Qt::gray);
    CMyButton button(QStringLiteral("Read Disk"));
    button.SetIcon(CMyButton::State::Normal, QIcon(red));
    button.SetIcon(CMyButton::State::Disabled, QIcon(grey));
    button.SetIconPlacement(CMyButton::Placement::AboveCaption, 9);
    QCOMPARE(button.CurrentState(), CMyButton::State::Normal);
    // States without an icon of their own show the normal one.
    QCOMPARE(button.IconFor(CMyButton::State::Pressed).pixmap(16).toImage().pixel(8, 8),
             red.toImage().pixel(8, 8));
    button.setEnabled(false);
    QCOMPARE(button.CurrentState(), CMyButton::State::Disabled);
    QCOMPARE(button.IconFor(button.CurrentState()).pixmap(16).toImage().pixel(8, 8),
             grey.toImage().pixel(8, 8));
    button.setEnabled(true);
    button.setDown(true);
    QCOMPARE(button.CurrentState(), CMyButton::State::Pressed);
    // The icon above the caption makes the button taller than the caption alone.
    CMyButton captionOnly(QStringLiteral("Read Disk"));
    QVERIFY(button.sizeHint().height() >= captionOnly.sizeHint().height() + 16 + 9);
}

// SetOpener replaces how the address is opened. An opener returning false makes the link show a
// failure message naming the address, which BoxAnswerer records, and leaves the link unvisited. An
// opener returning true marks it visited. The BoxAnswerer lives only for the failing click.
void DialogBaseTest::LinkReportsWhatItCouldNotOpen() {
    CHyperLink link;
    link.setText(QStringLiteral("Online support"));
    link.SetAddress(QUrl(QStringLiteral("https://example.invalid/support")));
    QUrl opened;
    link.SetOpener([&](const QUrl& address) {
        opened = address;
        return false;
    });
    link.show();
    {
        BoxAnswerer boxes;
        QTest::mouseClick(&link, Qt::LeftButton);
        QTRY_VERIFY(boxes.Saw(QStringLiteral("Failed to open https://example.invalid/support.")));
    }
    QCOMPARE(opened, link.Address());
    QVERIFY(!link.Visited());
    link.SetOpener([](const QUrl&) { return true; });
    QTest::mouseClick(&link, Qt::LeftButton);
    QVERIFY(link.Visited());
    QVERIFY(link.cursor().shape() == Qt::PointingHandCursor);
}

// StartFolder drops trailing slashes but keeps the root: "/media/boot/" loses its slash, "/"
// stays, and "//" becomes "/".
void DialogBaseTest::FolderChooserStartsWithoutTrailingSlash() {
    QCOMPARE(CDirDialog::StartFolder(QStringLiteral("/media/boot/")), QStringLiteral("/media/boot"));
    QCOMPARE(CDirDialog::StartFolder(QStringLiteral("/media/boot")), QStringLiteral("/media/boot"));
    QCOMPARE(CDirDialog::StartFolder(QStringLiteral("/")), QStringLiteral("/"));
    QCOMPARE(CDirDialog::StartFolder(QStringLiteral("//")), QStringLiteral("/"));
}

DRAVELON_GUI_TEST_MAIN(DialogBaseTest)
#include "dialogbase_test.moc"
