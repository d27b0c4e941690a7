/*
 * Gives the book settings their start values; the weights and show_book have no named default.
 */
#include "book/book_settings.h"

int32_t book_random = kBookRandomDefault;
int32_t book_trigger = kBookTriggerDefault;
int32_t book_accept_mask = kBookAcceptMaskDefault;
int32_t book_reject_mask = kBookRejectMaskDefault;
float bookw_freq = 1.0f;
float bookw_eval = 0.1f;
float bookw_learn = 1.0f;
int32_t show_book = 0;
