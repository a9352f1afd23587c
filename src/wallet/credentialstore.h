#ifndef ROAD_CREDENTIALSTORE_H
#define ROAD_CREDENTIALSTORE_H

#include "autotestexport_p.h"

class QByteArray;
class QString;

// The system's store of generic credentials, reduced to what the system wallet needs: one secret
// per target name, kept for the user by the system. Each platform has its own backend source.
namespace CredentialStore {

struct Credential
{
    const char *bytes = nullptr;
    int size = 0;
    void *handle = nullptr; // the backend's own record, freed by release()
};

// Reads the credential stored under target; false when there is none or the store fails.
ROAD_CORE_AUTOTEST_EXPORT bool read(const QString &target, Credential *credential);
// Frees what a successful read() returned.
ROAD_CORE_AUTOTEST_EXPORT void release(Credential *credential);
// Creates the credential of target, or replaces it whatever its former user name; it persists
// for this user on this machine.
ROAD_CORE_AUTOTEST_EXPORT bool write(const QString &target, const QString &userName, const QByteArray &bytes);

} // namespace CredentialStore

#endif // ROAD_CREDENTIALSTORE_H
