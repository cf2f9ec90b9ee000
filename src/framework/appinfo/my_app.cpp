#include "framework/appinfo/my_app.h"

namespace ledgrove {

TMyApp& GetMyApp()
{
    // Lives until the process ends, past every module shut-down that might
    // still read it.
    static TMyApp app;
    return app;
}

void ResetMyApp()
{
    GetMyApp() = TMyApp{};
}

}  // namespace ledgrove
