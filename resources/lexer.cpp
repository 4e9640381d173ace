// The tokenizer of resource scripts.
