#pragma once
// The goods module: the goods catalogue, goods categories, redeemable goods,
// goods discounts and the stock receipts and returns.

namespace rt {
class ClassRegistry;
}

namespace goods {

void registerGoods(rt::ClassRegistry& registry);

} // namespace goods
