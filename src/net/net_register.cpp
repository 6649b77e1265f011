/*
 * Points the panel's Net hook at NetDispatch, replacing any earlier handler.
 */
#include "net/net_register.h"

#include "core/panel/panel_commands_hooks.h"
#include "net/net_dispatch.h"

void RegisterNet() { PanelHooks().netDispatch = &NetDispatch; }
