#include "scenes/adapters.h"

namespace wobbletrek {

void WebAuthorisationPopup::show(std::string_view address, Box /*frame*/, WillLoad willLoad) {
    // The pop-up stops where the microblog's page may not be loaded: the return address.
    popup_.show(address, guarded([willLoad = std::move(willLoad)](const std::string& next) {
                    return !willLoad(next);
                }));
}

} // namespace wobbletrek
