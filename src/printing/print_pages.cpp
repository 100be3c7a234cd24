/*
 * Moves print settings between a grid and the controls of the settings pages. The load and show
 * functions copy the grid's properties into edits and buttons, the make functions connect arrows,
 * radio buttons and the file chooser, and the apply functions write the controls back as
 * DataWindow properties. Nothing is kept here between calls: the state lives in the widgets and
 * the grid. checkPrintFile belongs before applyPrintFile, which writes the edit's path as it
 * stands.
 */
#include "printing/print_pages.h"

#include "printing/print_model.h"

#include "runtime/dialogs.h"
#include "runtime/dw/datacore.h"
#include "runtime/dw/print.h"
#include "runtime/files.h"
#include "runtime/dw/saveas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace printing {

void loadMargins(const rt::DataCore& grid, const MarginEdits& e)
{
    const QString left = marginCm(grid, Side::Left), top = marginCm(grid, Side::Top);
    const QString right = marginCm(grid, Side::Right), bottom = marginCm(grid, Side::Bottom);
    e.left->setText(left);
    e.top->setText(top);
    e.right->setText(right);
    e.bottom->setText(bottom);
}

void applyMargins(rt::DataCore& grid, const MarginEdits& e)
{
    // All four texts are taken before the first property is written, so the values belong to one
    // moment whatever a write sets off.
    const QString left = e.left->text(), top = e.top->text(), right = e.right->text(), bottom = e.bottom->text();
    setText(grid, QStringLiteral("DataWindow.Print.Margin.Left"), marginValue(grid, Side::Left, left));
    setText(grid, QStringLiteral("DataWindow.Print.Margin.Right"), marginValue(grid, Side::Right, right));
    setText(grid, QStringLiteral("DataWindow.Print.Margin.Top"), marginValue(grid, Side::Top, top));
    setText(grid, QStringLiteral("DataWindow.Print.Margin.Bottom"), marginValue(grid, Side::Bottom, bottom));
}

void applyScale(rt::DataCore& grid, const QLineEdit* sle_bili)
{
    // One number for both: the print comes out at it, not at its square.
    if (const std::optional<int> scale = scaleOf(sle_bili->text())) {
        grid.Modify(QStringLiteral("DataWindow.Zoom=%1").arg(*scale));
        grid.Modify(QStringLiteral("DataWindow.Print.Scale=%1").arg(*scale));
    }
}

// Switched on with a blank edit, neither branch runs and the grid keeps the file name it had.
// Trimming only decides whether the edit is blank; the path itself is written untrimmed.
void applyPrintFile(rt::DataCore& grid, const QCheckBox* cbx, const QLineEdit* sle)
{
    // Switched off, the report prints to the printer again.
    if (!cbx->isChecked())
        setText(grid, QStringLiteral("DataWindow.Print.FileName"), QString());
    else if (!sle->text().trimmed().isEmpty())
        setText(grid, QStringLiteral("DataWindow.Print.FileName"), sle->text());
}

namespace {

// What is printed to a file is a PDF, named as every save names its file.
QString printFileOf(const QString& chosen)
{
    const QString title = QStringLiteral("打印到文件");
    // The program's own files are refused by the name typed, before any
    // ending is offered for them.
    const auto refused = [&title](const QString& file) {
        const QString path = rt::dw::printFilePath(rt::tidyFileName(file));
        if (!rt::isProgramFile(path)) return false;
        rt::MessageBox(title, rt::programFileRefusal(path), rt::Icon::StopSign);
        return true;
    };
    // The check runs on the typed name and again on the name chosenSaveFile gives back, because
    // the two can differ. An empty result means refused or given up, and both callers then leave
    // the edit as it was.
    if (refused(chosen)) return {};
    const QString file =
        rt::chosenSaveFile(chosen, title, {QStringLiteral("pdf")}, QStringLiteral("pdf"), QStringLiteral("PDF 文件"));
    return file.isEmpty() || refused(file) ? QString() : file;
}

} // namespace

bool checkPrintFile(const QCheckBox* cbx, QLineEdit* sle)
{
    // A switch that is off or a blank edit passes unchecked, since applyPrintFile writes no typed
    // path in either case.
    if (!cbx->isChecked() || sle->text().trimmed().isEmpty()) return true;
    const QString file = printFileOf(sle->text());
    if (file.isEmpty()) return false;
    // The edit takes the checked name, so that applyPrintFile writes this one and not the one
    // first typed.
    sle->setText(file);
    return true;
}

void applyParity(rt::DataCore& grid, const QRadioButton* all, const QRadioButton* even, const QRadioButton* odd)
{
    // -1 stands for no button checked; the grid then keeps the setting it has.
    const int include = all->isChecked() ? 0 : even->isChecked() ? 1 : odd->isChecked() ? 2 : -1;
    if (include >= 0) grid.Modify(QStringLiteral("DataWindow.Print.Page.RangeInclude=%1").arg(include));
}

void applyRange(rt::DataCore& grid, const QRadioButton* all, const QRadioButton* current, const QRadioButton* range,
                const QLineEdit* sle_range)
{
    const QString key = QStringLiteral("DataWindow.Print.Page.Range");
    // Buttons grouped by makeRangeButtons exclude each other, so at most one of these three tests
    // writes the range.
    if (all->isChecked()) setText(grid, key, QString());
    if (current->isChecked()) setText(grid, key, currentPageRange(grid));
    if (range->isChecked() && !sle_range->text().trimmed().isEmpty()) setText(grid, key, sle_range->text().trimmed());
}

QWidget* addPage(QTabWidget* tab, const char* name, const QString& caption)
{
    // Created without a parent: addTab hands the page to the tab control, which then owns it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tab->addTab(page, caption);
    return page;
}

void makeArrows(QScrollBar* bar, std::function<void(bool up)> pressed)
{
    // The bar stays in the middle of a small range: only its arrows count.
    bar->setOrientation(Qt::Vertical);
    // With the value at 1 there is one step to go either way, so neither arrow is ever at its end.
    bar->setRange(0, 2);
    bar->setValue(1);
    // Page steps and drags arrive as other actions and are ignored. A vertical bar has its minimum
    // at the top, so the upper arrow is the one that subtracts, and it is reported as up.
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [pressed](int action) {
        if (action == QAbstractSlider::SliderSingleStepSub) pressed(true);
        if (action == QAbstractSlider::SliderSingleStepAdd) pressed(false);
    });
    // Puts the value back after each step. Setting 1 emits valueChanged once more, but that second
    // call finds the value already at 1 and the chain ends.
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar] { bar->setValue(1); });
}

void makeSpin(QScrollBar* bar, QLineEdit* edit, QString (*step)(const QString&, bool))
{
    // The connection lasts as long as the bar and holds a bare pointer to the edit, so the edit
    // must live at least as long as the bar.
    makeArrows(bar, [edit, step](bool up) { edit->setText(step(edit->text(), up)); });
}

void makeMarginArrows(const MarginEdits& e, QScrollBar* left, QScrollBar* top, QScrollBar* right, QScrollBar* bottom)
{
    makeSpin(left, e.left, stepMargin);
    makeSpin(top, e.top, stepMargin);
    makeSpin(right, e.right, stepMargin);
    makeSpin(bottom, e.bottom, stepMargin);
}

void makeOtherPage(QScrollBar* vsb_bile, QLineEdit* sle_bili, QScrollBar* vsb_copies, QLineEdit* sle_copies,
                   QCheckBox* cbx_printtofile, QLineEdit* sle_printtofile, QPushButton* cb_selectfile)
{
    makeSpin(vsb_bile, sle_bili, stepScale);
    makeSpin(vsb_copies, sle_copies, stepCopies);
    makePrintToFile(cbx_printtofile, sle_printtofile, cb_selectfile);
}

void finishPages(std::initializer_list<QWidget*> groups, std::initializer_list<QFrame*> lines)
{
    // A group box above its siblings in the stacking order would take the clicks meant for them.
    for (QWidget* g : groups) g->lower();
    for (QFrame* f : lines) f->setFrameShape(QFrame::HLine);
}

void makeRangeButtons(QRadioButton* rb_all, QRadioButton* rb_current, QRadioButton* rb_range, QLineEdit* sle_range)
{
    // Without a group of their own, Qt makes all radio buttons of one parent exclude each other,
    // and choosing an orientation on the same page would uncheck the range.
    auto* group = new QButtonGroup(rb_all->parent());
    for (QRadioButton* b : {rb_all, rb_current, rb_range}) group->addButton(b);
    // clicked, unlike toggled, is not emitted by setChecked, so code that fills the page neither
    // moves the focus nor clears a range.
    QObject::connect(rb_range, &QRadioButton::clicked, sle_range, [sle_range] {
        sle_range->setEnabled(true);
        sle_range->setFocus();
    });
    for (QRadioButton* b : {rb_all, rb_current})
        QObject::connect(b, &QRadioButton::clicked, sle_range, [sle_range] {
            sle_range->clear();
            sle_range->setEnabled(false);
        });
}

void makeOrientation(QRadioButton* rb_l, QRadioButton* rb_t, QWidget* p_l, QWidget* p_t)
{
    auto* group = new QButtonGroup(rb_l->parent());
    group->addButton(rb_l);
    group->addButton(rb_t);
    auto swap = [](QWidget* shown, QWidget* hidden) {
        // isHidden tells the picture's own state; isVisible would also be false while the tab page
        // is not showing.
        if (!shown->isHidden()) return;
        shown->show();
        hidden->hide();
    };
    QObject::connect(rb_l, &QRadioButton::clicked, p_l, [=] { swap(p_l, p_t); });
    QObject::connect(rb_t, &QRadioButton::clicked, p_t, [=] { swap(p_t, p_l); });
    // The sheets are drawn once, at the size the labels have now, so the labels should have their
    // final size before this call.
    drawSheet(p_l, true);
    drawSheet(p_t, false);
}

void showOrientation(bool landscape, QRadioButton* rb_l, QRadioButton* rb_t, QWidget* p_l, QWidget* p_t)
{
    (landscape ? rb_l : rb_t)->setChecked(true);
    // setChecked emits no clicked, so the handlers of makeOrientation do not run and the pictures
    // are switched here.
    p_l->setVisible(landscape);
    p_t->setVisible(!landscape);
}

void makePrintToFile(QCheckBox* cbx, QLineEdit* sle, QPushButton* select)
{
    QObject::connect(cbx, &QCheckBox::clicked, sle, [=] {
        const bool on = cbx->isChecked();
        sle->setEnabled(on);
        select->setEnabled(on);
        if (on) sle->setFocus();
    });
    QObject::connect(select, &QPushButton::clicked, sle, [sle] {
        const QString chosen = rt::dialogs().saveFile(QStringLiteral("打印到文件"), QString(),
                                                      QStringLiteral("PDF 文件 (*.pdf);;所有文件(*.*)"));
        if (chosen.isEmpty()) return;
        // A file picked in the chooser passes the same checks as a typed one; if it is refused,
        // the edit keeps its old path.
        const QString file = printFileOf(chosen);
        if (file.isEmpty()) return;
        // An absolute path names the same file even if the working directory changes before
        // printing.
        sle->setText(QFileInfo(file).absoluteFilePath());
    });
}

void showPrintToFile(const rt::DataCore& grid, QCheckBox* cbx, QLineEdit* sle, QPushButton* select)
{
    // Where the grid prints now: a file set earlier is seen here, never a
    // target the operator does not know of.
    QString file = grid.Describe(QStringLiteral("DataWindow.Print.FileName")).trimmed();
    // Describe answers ? for a property without a value and ! for one it cannot read; neither is a
    // file name.
    if (file == QLatin1String("?") || file == QLatin1String("!")) file.clear();
    cbx->setChecked(!file.isEmpty());
    sle->setText(file);
    sle->setEnabled(!file.isEmpty());
    select->setEnabled(!file.isEmpty());
}

void drawSheet(QWidget* picture, bool landscape)
{
    auto* label = qobject_cast<QLabel*>(picture);
    if (!label) return;
    // A label that has no size yet gets a picture of 48 by 48.
    const QSize box = label->size().isEmpty() ? QSize(48, 48) : label->size();
    QPixmap pm(box);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // For a 48 by 48 box the long side is 44 and the short side 44 * 7 / 10 = 30, so a landscape
    // sheet starts at (2, 9).
    const int longSide = std::min(box.width(), box.height()) - 4;
    const int shortSide = longSide * 7 / 10;
    const QSize sheet = landscape ? QSize(longSide, shortSide) : QSize(shortSide, longSide);
    const QRect r(QPoint((box.width() - sheet.width()) / 2, (box.height() - sheet.height()) / 2), sheet);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    // drawRect with a thin pen reaches one pixel past the width and height, so the frame is drawn
    // one smaller to stay on the white sheet.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setFont(QFont(p.font().family(), std::max(6, shortSide / 2), QFont::Bold));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
    // The painter has to let go of the pixmap before the label takes it.
    p.end();
    label->setPixmap(pm);
}

} // namespace printing
