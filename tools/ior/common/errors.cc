/*
 * Defines the quark functions that identify the two error domains.
 */
#include "common/errors.h"

G_DEFINE_QUARK(ior-input-error-quark, ior_input_error)
G_DEFINE_QUARK(ior-ref-error-quark, ior_ref_error)
