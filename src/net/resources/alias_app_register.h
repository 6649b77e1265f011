// The registration of the alias and application screens with the Net
// menu and the account screens' choosers.
#pragma once

void RegisterAliasAppScreens();
