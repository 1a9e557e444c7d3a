begin s := 'unterminated
end.