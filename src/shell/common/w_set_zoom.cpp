#include "shell/common/w_set_zoom.h"

#include "runtime/dw/datawindow.h"
#include "runtime/dw/print.h"
#include "runtime/object.h"
#include "shell/w_main.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace shell {

namespace {

// The grid answers these properties as they were written ("Yes" after
// Modify("…=Yes")), so case does not decide.
bool isYes(const QString& describeText)
{
    return describeText.trimmed().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString yesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString quoted(const QString& digits) { return QLatin1Char('\'') + digits + QLatin1Char('\''); }

} // namespace

w_set_zoom::w_set_zoom() : rt::Window(QStringLiteral("w_set_zoom"))
{
    setWindowTitle(QStringLiteral("显示比例"));
    setUnitsSize(2011, 1180);

    KIT_CREATE_CONTROLS(W_SET_ZOOM_CONTROLS);
    // Frames drawn behind the controls they hold.
    for (QGroupBox* g : {gb_1, gb_2, gb_3}) g->lower();

    em_1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), em_1));
    cb_1->setDefault(true);

    connect(rb_1, &QRadioButton::clicked, this, [this] { wf_set_zoom(200); });
    connect(rb_2, &QRadioButton::clicked, this, [this] { wf_set_zoom(100); });
    connect(rb_3, &QRadioButton::clicked, this, [this] { wf_set_zoom(75); });
    connect(rb_4, &QRadioButton::clicked, this, [this] { wf_set_zoom(50); });
    // Only the operator's edits count; wf_set_zoom's own rewriting does not.
    connect(em_1, &QLineEdit::textEdited, this, [this] { em_1->setProperty("operatorEdited", true); });
    connect(em_1, &QLineEdit::editingFinished, this, [this] {
        if (!em_1->property("operatorEdited").toBool()) return;
        em_1->setProperty("operatorEdited", false);
        ue_modified();
    });
    connect(cbx_1, &QCheckBox::clicked, this,
            [this](bool on) { dw_1->Modify(QStringLiteral("DataWindow.Print.Preview=") + yesNo(on)); });
    connect(cbx_2, &QCheckBox::clicked, this,
            [this](bool on) { dw_1->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=") + yesNo(on)); });
    connect(cb_1, &QPushButton::clicked, this, [this] {
        applyToGrid();
        if (closeWindow()) rt::dw::PrintSetup();
    });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

w_set_zoom::~w_set_zoom()
{
    // The edit loses its focus while the children go: its editingFinished
    // must not reach a window that is half gone.
    if (em_1) em_1->disconnect(this);
}

void w_set_zoom::open()
{
    QObject* parm = rt::open_parameter().powerObjectParm;
    target_grid = qobject_cast<rt::DataWindow*>(parm);
    if (!target_grid) {
        closeWindow();
        return;
    }
    rt::DataWindow& grid = *target_grid;

    // A grid built from syntax has no definition of that name to load.
    if (!dw_1->SetDataObject(grid.DataObject())) dw_1->Create(grid.Describe(QStringLiteral("DataWindow.Syntax")));
    // The sample shows the grid's own rows: an edit there would change them.
    dw_1->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    grid.ShareData(*dw_1);

    QString percent;
    if (isYes(grid.Describe(QStringLiteral("DataWindow.Print.Preview")))) {
        cbx_1->setChecked(true);
        dw_1->Modify(QStringLiteral("DataWindow.Print.Preview=Yes"));
        percent = grid.Describe(QStringLiteral("DataWindow.Print.Preview.Zoom"));
        dw_1->Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=") + quoted(percent));
    } else {
        cbx_1->setChecked(false);
        dw_1->Modify(QStringLiteral("DataWindow.Print.Preview=No"));
        percent = grid.Describe(QStringLiteral("DataWindow.Zoom"));
        dw_1->Modify(QStringLiteral("DataWindow.Zoom=") + quoted(percent));
    }
    wf_select_zoom_option(percent);
    em_1->setText(percent);

    const bool rulers = isYes(grid.Describe(QStringLiteral("DataWindow.Print.Preview.Rulers")));
    dw_1->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=") + yesNo(rulers));
    cbx_2->setChecked(rulers);
}

void w_set_zoom::wf_set_zoom(int percent)
{
    const QString digits = QString::number(percent);
    if (cbx_1->isChecked())
        dw_1->Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=") + quoted(digits));
    else
        dw_1->Modify(QStringLiteral("DataWindow.Zoom=") + quoted(digits));
    em_1->setText(digits);
}

void w_set_zoom::wf_select_zoom_option(const QString& percent)
{
    if (percent == QLatin1String("200"))
        rb_1->setChecked(true);
    else if (percent == QLatin1String("100"))
        rb_2->setChecked(true);
    else if (percent == QLatin1String("75"))
        rb_3->setChecked(true);
    else if (percent == QLatin1String("50"))
        rb_4->setChecked(true);
    else
        rb_5->setChecked(true);
}

void w_set_zoom::ue_modified()
{
    // Not a number gives 0; the 16-bit narrowing is the percentage's range.
    wf_set_zoom(qint16(em_1->text().toInt()));
    wf_select_zoom_option(em_1->text());
}

void w_set_zoom::applyToGrid()
{
    if (!target_grid) return; // its window closed while the dialog was open
    rt::DataWindow& grid = *target_grid;
    const QString percent = quoted(em_1->text());
    if (cbx_1->isChecked()) {
        grid.Modify(QStringLiteral("DataWindow.Print.Preview=Yes"));
        grid.Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=") + percent);
    } else {
        grid.Modify(QStringLiteral("DataWindow.Print.Preview=No"));
        grid.Modify(QStringLiteral("DataWindow.Zoom=") + percent);
    }
    grid.Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=") + yesNo(cbx_2->isChecked()));
}

void gf_set_dw_zoom(rt::DataWindow* grid)
{
    rt::Window* frame = rt::findWindow(QStringLiteral("w_main"));
    rt::openSheet(QStringLiteral("w_set_zoom"), qobject_cast<rt::FrameWindow*>(frame),
                  QVariant::fromValue<rt::DataWindow*>(grid), rt::Arrange::Original);
    // The frame lists the sheet under its sixth menu title.
    if (auto* m = qobject_cast<w_main*>(frame)) m->setWindowListPosition(6);
}

} // namespace shell
