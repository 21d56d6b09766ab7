#pragma once
// The connection status shown by the indicator and the editors' link buttons.

#include <cstdint>

class USBNotificationClass {
public:
    // -1: no port chosen or present, or no board identified; 0: offline; 1: online.
    int32_t mStatus = 0;

    int32_t CheckStatus();
};
