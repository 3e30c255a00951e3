#include "bodyinfo.h"

BodyInfo::BodyInfo()
    : time(0),
      viewQuality(1),
      viewWidth(1),
      stamina(0.0f),
      effort(0.0f),
      speedAmount(0.0f),
      speedDir(0.0f),
      headAngle(0.0f),
      kickCount(0),
      dashCount(0),
      turnCount(0),
      sayCount(0),
      turnNeckCount(0),
      catchCount(0),
      moveCount(0),
      changeViewCount(0),
      armMovable(0),
      armExpires(0),
      armTargetDist(0.0f),
      armTargetDir(0.0f),
      armCount(0),
      focusSide('n'),
      focusUnum(-1),
      focusCount(0),
      tackleExpires(0),
      tackleCount(0)
{
}
