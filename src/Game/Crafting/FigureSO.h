#pragma once
// Stand-in for the figure definition until the figure kinds are built: the kind ID only.

#include <string>

class FigureSO {
  public:
    std::string ID;  // kind ID; contains no "_"
};
