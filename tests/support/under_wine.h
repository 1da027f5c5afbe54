#pragma once

namespace qvb::test {

// True when this Windows program runs under Wine rather than on Windows.
// Only for the few cases where Wine is known to differ (see the README's
// Windows section); each says why when it is skipped.
bool UnderWine();

}  // namespace qvb::test
