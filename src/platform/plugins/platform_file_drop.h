// The host's file-drop plug-in: files and folders dropped onto the main
// window reach the one handler the application sets.
#pragma once

#include <QStringList>
#include <functional>

namespace vantrel {

class PlatformFileDrop
{
public:
    using Handler = std::function<void(const QStringList &localPaths)>;

    virtual ~PlatformFileDrop() = default;
    // Replaces the handler; an empty one stops taking drops.
    virtual void setDropHandler(Handler handler) = 0;
};

} // namespace vantrel
