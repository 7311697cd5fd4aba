"""Judges one case of the TLS tests: whether a connection came up on s3270 and on
talvor-s3270, against what the case wants. Prints each finding; returns how many failed."""


def judge(options, wanted, theirs, their_text, ours, our_text):
    failures = 0
    if theirs != wanted:
        failures += 1
        print(f"FAIL {options}: s3270 came up: {theirs}; the case needs mending\n" + their_text)
    if ours != wanted:
        failures += 1
        print(f"FAIL {options}: talvor-s3270 came up: {ours}, not {wanted}\n" + our_text)
    if theirs == ours == wanted:
        print(f"same: {options}: {'up' if wanted else 'refused'}")
    return failures
