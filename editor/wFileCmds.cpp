#include "wFileCmds.h"

RecSauceInfo DocSauce{};
bool HasSauce = false;
std::vector<std::string> SauceComments;

void ClearDocSauce() {
  ClearSauce(DocSauce);
  HasSauce = false;
  SauceComments.clear();
}
