/*
 * Checks how recipients, subject and body are put together into one mailto address.
 */
#include "engine/social/share.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

TEST(Mailto, EveryFieldIsEncodedAndNoAddressCanSmuggleInAnother) {
    // Of three recipients only the first stays. In the copy address '+' is encoded but '@' is not.
    EXPECT_EQ(mailtoAddress({.to = {"news@example.org", "x@y.org?bcc=evil@z.org", "not an address"},
                             .cc = {"pilot+1@example.org"},
                             .subject = "Hi & bye",
                             .body = "<b>code</b> 42\n"}),
              "mailto:news@example.org?cc=pilot%2B1@example.org&subject=Hi%20%26%20bye&body=%"
              "3Cb%3Ecode%3C%2Fb%3E%2042%0A");
    EXPECT_EQ(mailtoAddress({.subject = "s"}), "mailto:?subject=s");
}

} // namespace
} // namespace wobbletrek
