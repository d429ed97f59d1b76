// The identity kept in "identity_<profile>.json" in a folder.
#pragma once

#include "infrastructure/storage/device_identity_store.h"

namespace vantrel {

class FileDeviceIdentityStore : public DeviceIdentityStore
{
public:
    FileDeviceIdentityStore(QString directory, QString profile);

    // Creates the identity on first run. A damaged file fails the load and is
    // left as it is; missing or broken key pairs are regenerated and written back.
    QCoro::Task<DeviceIdentity> loadOrCreate() override;
    QCoro::Task<void> save(DeviceIdentity identity) override;

    QString identityFile() const;

private:
    QString _directory;
    QString _profile;
};

} // namespace vantrel
