/*
 * Defines the wait instruction's constructor, which picks a random idle variant.
 */
#include "World/zAI_Instruct.h"

#include "Core/zUtils.h"

TzAI_Instruct_Wait::TzAI_Instruct_Wait(TzAI_Unit& aUnit)
    : TzAI_Instruction(aUnit), mIDLEType(static_cast<uint8_t>(Random(256))) {
  SetWaitTime(0.3f);
}
