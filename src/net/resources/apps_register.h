// The registration of the Applications screen with the Net menu and of
// the application pieces the account screens use.
#pragma once

void RegisterApplicationScreens();
