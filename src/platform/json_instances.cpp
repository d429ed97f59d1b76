// The one copy of the Json members that json.h declares extern.
#include "platform/json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<vantrel::Json>;
template class std::vector<vantrel::Json>;
