#pragma once
// What the desks say when they refuse or fail, in one place: the texts
// several desks share and each desk's own. The consumption's and the
// counter sale's outcomes become texts through their refusalText
// (consumption_refusals.h, counter_sale_refusals.h), which take the shared
// ones from here. The front desk's windows (entry, consumption, counter
// sale, redemption, their records and summaries) show these and write no
// refusal of their own; the box titles are the windows'.
#include <QString>

namespace club {

// ---- shared ------------------------------------------------------------------
// A card password that does not open the card (titled "警告").
inline const QString kWrongCardPassword = QStringLiteral("密码错误!");
// A new password and its repetition differ.
inline const QString kPasswordsDiffer = QStringLiteral("两次输入的密码不一致，请重输！");
// A line asked for before any goods line was added.
inline const QString kAddGoodsFirst = QStringLiteral("请先新增产品 !!!");
// Cash received short of what is due.
inline const QString kShortPayment = QStringLiteral("实收小于应收,结算错误 ...");
// A card whose balance does not cover what is taken from it.
inline const QString kShortBalance = QStringLiteral("卡余额不足，不能消费！");
// A card that could not be read (a locked or damaged database file),
// followed by the engine's words (cardReadFailedText).
inline const QString kCardReadFailed = QStringLiteral("会员卡读取失败：");

// The goods lookup of either desk found nothing for what was typed.
inline const QString kNoGoodsMatch = QStringLiteral("找不到相关的产品 !!!");
// Goods out of stock at the counter, for a member and (as the counter has
// always spelled it) for a walk-in buyer.
inline const QString kMemberOutOfStock = QStringLiteral("该产品库存数量不足，不能销售");
inline const QString kWalkInOutOfStock = QStringLiteral("改产品库存数量不足，不能销售");

// ---- the entry desk ----------------------------------------------------------
inline const QString kEntryNoPassword = QStringLiteral("请输入会员卡密码");
inline const QString kEntryNoTag = QStringLiteral("请输入手牌号");
inline const QString kEntryOpenVisit = QStringLiteral("此卡没有退场");
inline const QString kEntryExpired = QStringLiteral("此卡已失效");
inline const QString kTagUnknown = QStringLiteral("手牌号不存在");
// The same while no tag is registered at all: where tags are registered.
inline const QString kTagUnknownNoneRegistered =
    QStringLiteral("手牌号不存在：还没有登记任何手牌。\n请先在［健身消费］›“手牌设置”中登记手牌，再办理入场。");
inline const QString kTagTaken = QStringLiteral("此手牌正在使用");
// Followed by the database's reason.
inline const QString kEntryFailed = QStringLiteral("入场数据保存错误：");
inline const QString kExitNoCard = QStringLiteral("请输入出场会员卡号");
inline const QString kExitFailed = QStringLiteral("出场数据保存错误：");

// ---- card money --------------------------------------------------------------
inline const QString kWithdrawalFailed = QStringLiteral("取款不成功");
inline const QString kTopUpFailed = QStringLiteral("存款不成功");
inline const QString kRebateFailed = QStringLiteral("赠送不成功");

// ---- card states -------------------------------------------------------------
// The card is in no state the change applies to.
inline const QString kCardNotIssued = QStringLiteral("卡号未发行，请检查状态后再试");
inline const QString kCardNotInNormalUse = QStringLiteral("卡目前没有正常使用，请检查状态后再试");
inline const QString kCardAlreadyInUse = QStringLiteral("卡号目前正常使用，无须启用");
inline const QString kCardTakenBack = QStringLiteral("卡已退卡，不能再启用");
inline const QString kCardNotStored = QStringLiteral("卡号不存在，请发行后再用");
// The change could not be stored.
inline const QString kLossFailed = QStringLiteral("挂失出现错误，请重新登陆后重试！");
inline const QString kStopFailed = QStringLiteral("禁用出现错误，请重新登陆后重试！");
inline const QString kStartFailed = QStringLiteral("启用出现错误，请重新登陆后重试！");
inline const QString kLogoffFailed = QStringLiteral("退卡出现错误，请重新登陆后重试！");
// The card password change (会员卡改密码) could not be stored.
inline const QString kPasswordChangeFailed = QStringLiteral("密码更改出现错误，请重新登陆后重试！");

// ---- redemption --------------------------------------------------------------
// "没有找到为" + goods + "的商品" / "的积分".
inline const QString kRedeemNoSuch = QStringLiteral("没有找到为");
inline const QString kRedeemNoSuchGoods = QStringLiteral("的商品");
inline const QString kRedeemNoSuchPoints = QStringLiteral("的积分");
inline const QString kRedeemQuantityNotPositive = QStringLiteral("数量必须大于零!");
inline const QString kRedeemPointsShortOfLine = QStringLiteral("该卡积分不够兑换 ...");
inline const QString kRedeemPointsShort = QStringLiteral("该卡积分不够，请检查卡积分后再试");
inline const QString kRedeemNoLines = QStringLiteral("请录入兑换产品 ...");
inline const QString kRedeemTooLarge = QStringLiteral("兑换积分过大，不能兑换。");
inline const QString kRedeemFailed = QStringLiteral("数据保存失败！");

// ---- the consumption's window ------------------------------------------------
// A line added, or a payment asked, with no member's card read.
inline const QString kConsumptionNoMember = QStringLiteral("无会员信息，请刷会员卡 ...");
inline const QString kConsumptionNoMemberToPay = QStringLiteral("暂无会员信息，请刷会员卡 ...");

// ---- the counter sale's window -----------------------------------------------
// A card without a stored password cannot pay from its balance until the
// card form gives it one (titled "警告").
inline const QString kNoPasswordToPay =
    QStringLiteral("此卡没有设置密码，不能用卡付款。\n请在［会员管理］会员卡发卡中选中此卡，按“修改”为它设置密码。");
inline const QString kSaleWalkInChosen = QStringLiteral("请你选择的顾客类型为散客，请选择顾客类型为会员再回车");
inline const QString kSaleCardFirst = QStringLiteral("请先输入会员卡号，再新增产品 !!!");
// %1: the due, recomputed for the payer.
inline const QString kSaleRepriced = QStringLiteral("商品价格已按付款方重新计算，应收 %1 元，请核对后再结帐");
inline const QString kSaleNothingDue = QStringLiteral("你消费的金额为零");

// ---- receipts ----------------------------------------------------------------
// A receipt that did not print, each followed by why: after a saved sale,
// after a saved payment, and when reprinted.
inline const QString kSaleReceiptNotPrinted = QStringLiteral("结帐已保存，小票未能打印：");
inline const QString kPaymentReceiptNotPrinted = QStringLiteral("收款已保存，小票未能打印：");
inline const QString kReceiptNotPrinted = QStringLiteral("小票未能打印：");

// ---- records and summaries ---------------------------------------------------
// The consumption records (消费记录): a search that found nothing, a
// command that needs a chosen record.
inline const QString kNoRecordsFound = QStringLiteral("没有符合条件的记录存在！");
inline const QString kChooseConsumptionFirst = QStringLiteral("请先选择对应的消费记录...");
// The sales summaries: a print with nothing retrieved, the one-item summary
// without its item.
inline const QString kNothingToPrint = QStringLiteral("无打印数据");
inline const QString kChooseGoodsCode = QStringLiteral("请选择商品条码");

} // namespace club
