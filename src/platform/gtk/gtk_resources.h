#pragma once
#include <string>
#include <vector>

#include "platform/resources.h"

namespace vantarel::gtk {

// Finds the page templates: in $VANTAREL_RESOURCES alone when it is set,
// else first match wins: "resources" beside the executable (build tree),
// then the data folder relative to it ("../share/vantarel" once installed).
class FolderResources : public platform::Resources {
public:
    explicit FolderResources(std::vector<std::string> folders) : folders_(std::move(folders)) {}
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) override;
    const std::vector<std::string>& folders() const { return folders_; }

private:
    std::vector<std::string> folders_;
};

std::vector<std::string> defaultResourceFolders();

}  // namespace vantarel::gtk
