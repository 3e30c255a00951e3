#include "hystereticagent.h"

// The update rules that refresh the working memory each decision; not built
// yet, so the memory keeps what the other layers write into it.
void HystereticAgent::_updateRules()
{
}
