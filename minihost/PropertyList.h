// Reading a plug-in property list resource, as a host does to find the
// plug-ins of a module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace minihost {

// One case of the filter case information, decoded.
struct TFilterCase {
  uint8_t inputHandling = 0;   // 1: the data as it stands
  uint8_t outputHandling = 0;
  bool copiesSource = false;   // the host copies the source into the destination
  uint8_t otherFlags = 0;      // the flag bits above bit 0
};

struct TPlugInInfo {
  uint32_t kind = 0;  // '8BFM' filter, '8BSM' selection
  uint32_t version = 0;
  std::string name;
  std::string category;
  std::string entryPoint;  // 'wx86'
  std::string enableRule;  // 'enbl', empty when absent
  uint16_t modes = 0;      // one flag per image mode, mode 0 in the top bit
  bool hasTerminology = false;
  uint32_t terminologyClass = 0;
  uint32_t terminologyEvent = 0;
  int32_t terminologyId = 0;
  std::string scope;
  std::vector<uint8_t> filterCaseInfo;  // 'fici', 28 bytes when present
  std::vector<TFilterCase> filterCases;

  bool SupportsMode(int32_t mode) const {
    return mode >= 0 && mode < 16 && (modes & (0x8000u >> mode)) != 0;
  }
};

// Parses one property list; false with a reason when it is damaged.
bool ParsePropertyList(const uint8_t* data, size_t size, TPlugInInfo& info, std::string& error);

}  // namespace minihost
