// Small pieces the access screens share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan_access.h"
#include "ui/boxes.h"

// Every ACL NetAccessEnum gives for base, in a buffer grown until all fit.
APIRET AclEnumAll(std::string_view server, std::string_view base, bool recursive, std::vector<ACCESS_INFO_1>& out);
// "(NAME,RIGHTS) " for each entry of a record.
std::string AclSummaryOf(const ACCESS_INFO_1& acl);
std::string UpperText(std::string_view s);
// A label in the box colour.
void BoxLabel(std::string_view text, int row, int col);
// The buttons of a box in colour set 4, framed and spread over their row.
void SpreadButtons(ButtonList& buttons, int margin);
