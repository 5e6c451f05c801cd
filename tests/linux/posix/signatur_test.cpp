// The POSIX layer's signature check, against the vectors every system layer must agree on.
#include <gtest/gtest.h>

#include "linux_system.h"
#include "signatur_vektoren.h"

namespace quendrel::test {
namespace {

TEST(SignaturTest, PruefenWieOpenSsl) {
    LinuxSystem system;
    for (const SignaturVektor& v : signaturVektoren()) {
        EXPECT_EQ(system.signaturPruefen(v.schluessel, v.nachricht, v.signatur), v.gilt) << v.fall;
    }
}

}  // namespace
}  // namespace quendrel::test
