1
1
/tmp/PIPE.PAY
