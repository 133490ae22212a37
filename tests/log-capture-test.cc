/*
 * Checks that warnings() keeps just the domainless warning while messages() counts both logged
 * lines.
 */
#include <gtest/gtest.h>

#include "support/log-capture.h"

TEST(LogCapture, RecordsWarningsByExactText) {
  LogCapture log;
  g_log(nullptr, G_LOG_LEVEL_WARNING, "one");
  g_log("other", G_LOG_LEVEL_WARNING, "two");
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"one"});
  EXPECT_EQ(log.messages().size(), 2u);
}
