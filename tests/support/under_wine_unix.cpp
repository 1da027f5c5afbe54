/*
 * Answers no at once, with nothing looked up at run time.
 */
#include "tests/support/under_wine.h"

namespace qvb::test {

bool UnderWine() {
    return false;
}

}  // namespace qvb::test
