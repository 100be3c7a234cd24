#pragma once
// A copy of the delivered database in a temporary folder that lives as long
// as the program, with the shared transaction connected to it.
namespace rt {
class Transaction;
}

namespace bench {
rt::Transaction& deliveredCopy();
}
