#pragma once

#include <QTest>

#include "tests/support/WindowFixture.h"

namespace trunc32 {

// The window shown and active, for tests that press keys on it.
class ActiveWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

} // namespace trunc32
