#include "reports/visitors.h"

#include "grid/kit/typed_fields.h"
#include "club/card.h"
#include "club/card_check.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/units.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace reports {

void warnOfCardNotInUse(const QString& cardNo)
{
    // In use as every desk counts it: a card without a state is too.
    int rc = 0;
    club::Card card;
    {
        rt::UnitOfWork read;
        rc = club::readCard(read.transaction(), cardNo, card);
    }
    if (rc == rt::kNoRow || (rc == 0 && !club::stateInUse(card.state)))
        rt::MessageBox(QStringLiteral("提醒"), QStringLiteral("该卡没有正常使用"));
}

namespace {
int formGridHeight(const rt::dw::Definition& form)
{
    // Tall enough for the lowest field below the header band, so none
    // waits behind a scroll bar.
    int bottom = 0;
    for (const rt::dw::Object& o : form.objects)
        if (o.band == QLatin1String("detail"))
            bottom = std::max(bottom, o.props.getInt(QStringLiteral("y")) + o.props.getInt(QStringLiteral("height")));
    return std::max(1050, form.bandHeight(QStringLiteral("header")) + bottom + 40);
}
} // namespace

const EntrySettings& visitorEntry()
{
    static const EntrySettings s{QStringLiteral("w_fangke_dengji_view_add"),
                                 QStringLiteral("d_visitor_form"),
                                 QStringLiteral("访客登记"),
                                 QStringLiteral("客户编号"),
                                 QStringLiteral("访问时间"),
                                 QStringLiteral("访客登记录入"),
                                 QStringLiteral("访客登记修改"),
                                 QStringLiteral("客户编号不能为空，请填写<客户编号>再登记!....."),
                                 QStringLiteral("<客户编号 >数据重复，请重新输入!....."),
                                 QStringLiteral("会籍顾问"),
                                 QStringLiteral("会籍顾问不能为空，请填写<会籍顾问>再登记!....."),
                                 QStringLiteral("会员号"),
                                 QString(),
                                 QString()};
    return s;
}

const EntrySettings& bodyTestEntry()
{
    static const EntrySettings s{QStringLiteral("w_member_check_body_add"),
                                 QStringLiteral("d_body_test_form"),
                                 QStringLiteral("健身指数登记"),
                                 QStringLiteral("会员号"),
                                 QStringLiteral("测试时间"),
                                 QStringLiteral("健身指数录入"),
                                 QStringLiteral("健身指数修改"),
                                 QStringLiteral("会员号不能为空，请填写<会员号>再登记!....."),
                                 QStringLiteral("<会员号 >数据重复，请重新输入!....."),
                                 QString(),
                                 QString(),
                                 QStringLiteral("会员号"),
                                 QStringLiteral("w_member_list_check"),
                                 QStringLiteral("id")};
    return s;
}

const EntrySettings& trainingPlanEntry()
{
    static const EntrySettings s{QStringLiteral("w_member_gym_plan_add"),
                                 QStringLiteral("d_training_plan_form"),
                                 QStringLiteral("训练计划"),
                                 QStringLiteral("会员卡号"),
                                 QStringLiteral("做计划时间"),
                                 QStringLiteral("训练计划制定"),
                                 QStringLiteral("训练计划修改"),
                                 QStringLiteral("会员卡号不能为空，请填写<会员卡号>再登记!....."),
                                 QStringLiteral("<会员卡号 >数据重复，请重新输入!....."),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QStringLiteral("w_member_list_plan"),
                                 QString()};
    return s;
}

EntryForm::EntryForm(const EntrySettings& settings) :
    RecordEntryWindow(settings.className, settings.dataObject), s_(settings)
{
    setWindowTitle(s_.title);
    setUnitsSize(2400, 1400);
    KIT_CREATE_CONTROLS(REPORTS_ENTRY_FORM_CONTROLS);
    st_3->setText(s_.newHeading);
    rt::place(dw_1, 60, 200, 1800, formGridHeight(*dw_1->definition()));
    rt::place(cb_3, 1960, 800, 360, 110);
    rt::place(cb_2, 1960, 960, 360, 110);
    requiredColumns = {{s_.keyColumn, s_.keyMissing}};
    // The member's card number may be read into the form.
    const QString card = !s_.cardColumn.isEmpty()    ? s_.cardColumn
        : s_.keyColumn == QStringLiteral("会员卡号") ? s_.keyColumn
                                                     : QString();
    if (!card.isEmpty()) {
        const QByteArray column = card.toUtf8();
        kit::declareFields(this, {{dw_1, kit::FieldKind::CardText, column.constData()}});
    }
    // Records with an id of their own are unique per member and time; the
    // id is claimed when the record is first written.
    keyColumn = s_.idColumn.isEmpty() ? s_.keyColumn : QString();
    if (!s_.idColumn.isEmpty()) dw_1->setRecordIdColumn(s_.idColumn);
    duplicateMessage = s_.duplicate;
    lastEnterColumn = 23;
    if (!s_.cardColumn.isEmpty()) {
        dw_1->onItemChanged = [this](long, const QString& column, const QString& data) {
            if (column != s_.cardColumn) return 0;
            warnOfCardNotInUse(data);
            memberChosen(data);
            return 0;
        };
    }
    if (!s_.picker.isEmpty()) {
        auto* pb_1 = new QPushButton(QStringLiteral("选择会员"), this);
        pb_1->setObjectName(QStringLiteral("pb_1"));
        rt::place(pb_1, 1960, 200, 360, 110);
        connect(pb_1, &QPushButton::clicked, this, [this] { pickMember(); });
    }
}

void EntryForm::startNew()
{
    dw_1->Reset();
    dw_1->InsertRow(0);
    dw_1->SetColumn(s_.keyColumn);
}

void EntryForm::open()
{
    parm_ = rt::open_parameter().stringParm;
    if (isNew()) {
        // Asked for by the save button and by the close question's save alike.
        if (!s_.consultantColumn.isEmpty()) requiredColumns.push_back({s_.consultantColumn, s_.consultantMissing});
        startNew();
        shownTime_ = rt::serverNow();
        dw_1->SetItem(1, s_.timeColumn, shownTime_);
        st_3->setText(s_.newHeading);
    } else {
        kit::retrieveGrid(dw_1, {parm_});
        st_3->setText(s_.editHeading);
        if (dw_1->RowCount() > 0) memberChosen(dw_1->GetItemString(1, s_.keyColumn));
    }
}

void EntryForm::pickMember()
{
    const QVariant card = rt::openResponse(s_.picker, {}, this);
    const long row = dw_1->GetRow();
    // Set as chosen: a picked card needs no warning.
    if (row < 1 || !card.isValid() || card.toString().isEmpty()) return;
    dw_1->SetItem(row, s_.keyColumn, card.toString());
    memberChosen(card.toString());
}

bool EntryForm::checkRecord()
{
    // A new record stands at the moment it is saved, unless a time of its
    // own was typed: one without a time would be in no report.
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        const rt::ItemStatus status = dw_1->GetItemStatus(row, QString());
        if (status != rt::ItemStatus::New && status != rt::ItemStatus::NewModified) continue;
        const QDateTime typed = dw_1->GetItemDateTime(row, s_.timeColumn);
        if (!typed.isValid() || typed == shownTime_) dw_1->SetItem(row, s_.timeColumn, rt::serverNow());
    }
    if (s_.idColumn.isEmpty()) return true;
    const QString table = dw_1->definition()->updateTable;
    // Table and columns are the form's own settings, never typed text.
    const QString sql = QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ? AND datetime(\"%3\") = datetime(?) "
                                       "AND (? IS NULL OR \"%4\" <> ?)")
                            .arg(table, s_.keyColumn, s_.timeColumn, s_.idColumn);
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        const rt::ItemStatus status = dw_1->GetItemStatus(row, QString());
        if (status == rt::ItemStatus::NotModified) continue;
        const QDateTime at = dw_1->GetItemDateTime(row, s_.timeColumn);
        if (!at.isValid()) continue;
        // A new record has no id yet (it is claimed when it is written): every stored one counts.
        const bool stored = status == rt::ItemStatus::DataModified;
        const rt::Bind own = stored ? rt::Bind(dw_1->GetItemString(row, s_.idColumn)) : rt::Bind();
        rt::Row r;
        if (rt::sqlca().selectInto(sql, {dw_1->GetItemString(row, s_.keyColumn), at, own, own}, r) == 0 && r.i64(0) > 0) {
            kit::refuse(dw_1, row, s_.keyColumn, {QStringLiteral("提示"), s_.duplicate});
            return false;
        }
    }
    return true;
}

void EntryForm::saved()
{
    // The next record is typed into an empty form, without a time, from
    // its first field: whatever field the save was pressed from.
    if (!isNew()) return;
    startNew();
    dw_1->SetRow(1);
    dw_1->SetColumn(s_.keyColumn);
    dw_1->setFocus();
}

ListWindow::ListWindow(const QString& className, const QString& title, const QString& dataObject, const QString& entry,
                       const QString& key) :
    RecordListWindow(className, title, dataObject)
{
    entryWindow = entry;
    keyColumn = key;
}

} // namespace reports
