/*
 * Defines the single shared operator record, starting from its header defaults.
 */
#include "OperatorContext.h"

TOperatorContext OperatorContext;
