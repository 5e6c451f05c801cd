// The user database as the launcher under test sees it: loaded into it with LD_PRELOAD, it
// answers the question for the own account with the home folder QUENDREL_ACCOUNT_HOME names,
// and with no entry at all when that is unset. A launcher started without HOME thus finds a
// home inside its case's folder, never the real home of whoever runs the tests.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

char kName[] = "quendrel";
char kKennwort[] = "x";
char kShell[] = "/bin/sh";

int eintragFuellen(uid_t uid, passwd* eintrag, char* puffer, std::size_t groesse,
                   passwd** ergebnis) {
    *ergebnis = nullptr;
    const char* heim = std::getenv("QUENDREL_ACCOUNT_HOME");
    if (!heim || uid != ::getuid()) return 0;
    const std::size_t laenge = std::strlen(heim) + 1;
    if (laenge > groesse) return ERANGE;
    std::memcpy(puffer, heim, laenge);
    *eintrag = passwd{};
    eintrag->pw_name = kName;
    eintrag->pw_passwd = kKennwort;
    eintrag->pw_uid = uid;
    eintrag->pw_gid = ::getgid();
    eintrag->pw_gecos = kName;
    eintrag->pw_dir = puffer;
    eintrag->pw_shell = kShell;
    *ergebnis = eintrag;
    return 0;
}

}  // namespace

extern "C" int getpwuid_r(uid_t uid, passwd* eintrag, char* puffer, std::size_t groesse,
                          passwd** ergebnis) {
    return eintragFuellen(uid, eintrag, puffer, groesse, ergebnis);
}

extern "C" passwd* getpwuid(uid_t uid) {
    static passwd eintrag;
    static char puffer[4096];
    passwd* ergebnis = nullptr;
    errno = eintragFuellen(uid, &eintrag, puffer, sizeof puffer, &ergebnis);
    return ergebnis;
}
