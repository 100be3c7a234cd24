#pragma once
// The front desk on a fresh database: the club's desk data (card types of
// each kind, hand tags) with the front desk's windows registered. The cards
// module is not registered: the desk's rules (card check, passwords, points,
// settings) are the club's, called directly.
#include "club/desk_fixture.h"

#include "frontdesk/frontdesk.h"
#include "runtime/object.h"
#include "support/testenv.h"
#include "support/ui.h"

namespace frontdesk_testing {

// Base's data (a fixture of the club's) with the windows' harness, the front
// desk's windows and a logged-in operator.
template <class Base> class FrontdeskOn : public testing_support::WithWindows<Base> {
protected:
    void SetUp() override
    {
        testing_support::WithWindows<Base>::SetUp();
        frontdesk::registerFrontdesk(rt::classes());
        Base::loginAs(QStringLiteral("sys"));
        // Delivered on; a test that prints a check-out receipt turns it on.
        this->exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 'f'"));
    }
};

class FrontdeskTest : public FrontdeskOn<club_testing::DeskTest> { };

} // namespace frontdesk_testing
